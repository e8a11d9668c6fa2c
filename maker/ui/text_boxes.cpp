/*
 * Moves text between Qt's edit boxes and 8-bit code page strings, and fits twip layouts and
 * captions to pixels and fonts. Reading a multi-line box goes through RawText, which puts CR LF
 * between lines before the conversion; SetBoxText goes the other way and hands Qt plain LF.
 * FitCaption measures against the control's current size, so geometry and caption must be set
 * before it is called.
 */
#include "maker/ui/text_boxes.h"

#include "qt/qt_ports.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <cmath>

namespace zarn {

int TwipsToPixels(int twips) {
    // Rounds to the nearest pixel: 100 twips are 6.67 pixels and give 7, where integer division
    // would give 6.
    return static_cast<int>(std::lround(twips / static_cast<double>(kTwipsPerPixel)));
}

QRect TwipsToPixels(const TwipRect& rect) {
    return {TwipsToPixels(rect.Left), TwipsToPixels(rect.Top), TwipsToPixels(rect.Width),
            TwipsToPixels(rect.Height)};
}

namespace {

QString RawText(const QPlainTextEdit* box) {
    // toPlainText() would turn no-break spaces into blanks; the raw text keeps them and marks the
    // breaks between lines as paragraph (or line) separators.
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

std::string BoxText(const QPlainTextEdit* box) {
    return ToLocal8(RawText(box));
}

Local8Result TryBoxText(const QPlainTextEdit* box) {
    return TryToLocal8(RawText(box));
}

Local8Result TryLineText(const QLineEdit* box) {
    return TryToLocal8(box->text());
}

void SetBoxText(QPlainTextEdit* box, const std::string& text) {
    QString shown = FromLocal8(text);
    // The pairs go first; otherwise the CR of each CR LF would become a break of its own and
    // double the line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    box->setPlainText(shown);
}

std::string LineText(const QLineEdit* box) {
    return ToLocal8(box->text());
}
void SetLineText(QLineEdit* box, const std::string& text) {
    box->setText(FromLocal8(text));
}

void KeepOneLine(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2028\u2029]")));
        // setText emits textChanged again; the shortened text holds no break, so the nested call
        // ends there.
        if (cut >= 0)
            box->setText(text.left(cut));
    });
}

namespace {

// The width that the caption needs, as the control lays it out.
int NeededWidth(const QWidget* control, const QFontMetrics& metrics) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return metrics.horizontalAdvance(label->text()) + 2 * label->margin();
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return metrics.horizontalAdvance(box->title()) + 12;
    // Tested before QAbstractButton, which a radio button also is, so that the indicator and its
    // spacing are counted.
    if (auto* radio = qobject_cast<const QRadioButton*>(control)) {
        const QStyle* style = radio->style();
        // A doubled ampersand is drawn as one, so it is measured as one.
        return metrics.horizontalAdvance(QString(radio->text()).replace("&&", "&")) +
               style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) + 2;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return metrics.horizontalAdvance(QString(button->text()).replace("&&", "&")) + 8;
    // For other controls the width sets no limit and only the height can shrink the font.
    return 0;
}

} // namespace

void FitCaption(QWidget* control, double points) {
    constexpr double kMinimumPoints = 6.5;
    QFont font = control->font();
    for (;; points -= 0.25) {
        font.setPointSizeF(points);
        QFontMetrics metrics(font);
        // The minimum is tested first, so the loop ends even when nothing fits. From 8 points it
        // tries 7.75, 7.5 and so on down to 6.5; a starting size at or below 6.5 is used as given.
        if (points <= kMinimumPoints ||
            (NeededWidth(control, metrics) <= control->width() && metrics.height() <= control->height() + 2))
            break;
    }
    control->setFont(font);
}

} // namespace zarn
