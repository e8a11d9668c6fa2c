#pragma once

// The window tests share one QApplication, made by the test environment of qt_application.cpp
// (QT_QPA_PLATFORM=offscreen comes from CTest).
#include <QApplication>
