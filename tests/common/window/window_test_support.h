#pragma once

#include "common/services/desktop.h"
#include "common/window/kit.h"

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace windowtest {

inline QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}
inline QStringList strings(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* t : list)
        out << QString::fromUtf8(t);
    return out;
}

// Runs act once the event loop turns, that is, inside the dialog that the test opens next.
inline void whenOpen(std::function<void()> act) {
    QTimer::singleShot(0, qApp, std::move(act));
}

// Closes whatever a failing test left open, so that a broken dialog fails the test instead of
// hanging the suite.
class Watchdog {
public:
    explicit Watchdog(int ms = 10000) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window was still open when the watchdog fired";
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget* w : windows)
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(0);
        });
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};

template <typename T> T* control(const QString& window, const QString& name) {
    QWidget* w = window::openWindow(window);
    return w ? w->findChild<T*>(name) : nullptr;
}

// Remembers what would have been opened with the desktop's program.
class OpenedFiles {
public:
    OpenedFiles() {
        common::setOpener([this](const QUrl& url) {
            paths << url.toLocalFile();
            return true;
        });
    }
    ~OpenedFiles() { common::setOpener({}); }
    QStringList paths;
};

// A workbook as another program reads it: sheet title, cells by row (dates in ISO form), the
// font of every written cell as [name, size, bold], column widths and the active cell.
inline QJsonObject readWorkbook(const QString& path) {
    static const char* script = R"(
import datetime, json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
def show(v):
    return v.isoformat() if isinstance(v, (datetime.date, datetime.datetime)) else v
out = {"title": ws.title, "rows": ws.max_row, "columns": ws.max_column,
       "cells": [[show(c.value) for c in row] for row in ws.iter_rows()],
       "fonts": [[[c.font.name, c.font.sz, bool(c.font.b)] for c in row if c.value is not None]
                 for row in ws.iter_rows()],
       "widths": {k: d.width for k, d in ws.column_dimensions.items()},
       "active": ws.sheet_view.selection[0].activeCell}
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral(WINDOW_TEST_PYTHON),
            {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reading " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace windowtest
