/*
 * Carries a mod's loading progress into the main window's controls. Each method makes its change
 * inside OnThreadOf, and the calling run waits for it, so the lambdas can capture their arguments
 * by reference.
 */
#include "patcher/ui/frm_main_view.h"

#include "qt/qt_ports.h"
#include "qt/window_thread.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

namespace zarn {

void FrmMain::LiveView::SetTitle(const std::string& title) {
    OnThreadOf(&w_, [&] {
        w_.txtTitle->setText(FromLocal8(title));
        // setText leaves the cursor at the end, where a long title would show only its tail.
        w_.txtTitle->setCursorPosition(0);
    });
}

void FrmMain::LiveView::SetDescription(const std::string& description) {
    OnThreadOf(&w_, [&] { w_.txtDescript->setPlainText(FromLocal8(description)); });
}

void FrmMain::LiveView::ClearList() {
    OnThreadOf(&w_, [&] { w_.lstFiles->clear(); });
}

void FrmMain::LiveView::AddEntries(const std::vector<std::string>& entries, std::size_t from) {
    OnThreadOf(&w_, [&] {
        QStringList items;
        // from must not exceed entries.size(), as the difference is unsigned. With 5 entries and
        // from 3, indexes 3 and 4 are added.
        items.reserve(static_cast<qsizetype>(entries.size() - from));
        for (std::size_t i = from; i < entries.size(); ++i)
            items << FromLocal8(entries[i]);
        w_.lstFiles->addItems(items);
    });
}

void FrmMain::LiveView::SetStatus(const std::string& status) {
    OnThreadOf(&w_, [&] { w_.lblStat->setText(FromLocal8(status)); });
}

void FrmMain::LiveView::SetButton(const std::string& caption, bool enabled) {
    OnThreadOf(&w_, [&] {
        w_.cmdMOD->setText(FromLocal8(caption));
        // While busy_ is set the button stays disabled, whatever the caller asks.
        w_.cmdMOD->setEnabled(enabled && !w_.busy_);
    });
}

} // namespace zarn
