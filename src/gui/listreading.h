// Reading a list file for the list window, on a thread of its own: the start of the file judged
// (encoding, delimiter, the code column), then every entry checked as ean13 check checks it and
// handed over in batches, with how far the reading has come. An XLSX or ODS workbook is read a row
// of one sheet at a time, its code column judged from its first rows. Nothing here touches a widget: the
// window is told through the callbacks, which run on the reading thread.
#pragma once

#include "listmodel.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct ListReadOptions
{
    QString path;
    int column = -1;   // from 1, or 0 for the whole line; -1: found from the file
    bool header = false;   // with a column given: the first record names the columns
    QString sheet;         // of a workbook: the sheet to read; empty for the first
};

// What the start of the file said.
struct ListLayout
{
    char delimiter = ';';
    bool csv = false;
    int column = 0;           // from 1; 0: the whole line, a list of one column
    bool header = false;
    QStringList columnNames;  // one for each column: its header's name, or its first cell
    bool workbook = false;    // an XLSX or ODS workbook: a line is a row of its sheet
};

struct ListReadCallbacks
{
    std::function<void(const ListLayout &)> layout;
    std::function<void(ListBatch &&, long long done, long long size)> batch;   // size 0: unknown
    // A workbook's sheets, once its sheet has been read (not for a reading given up).
    std::function<void(const QStringList &names)> sheets;
    // The end: an empty `problem` when the whole file was read (or the reading was given up).
    std::function<void(const QString &problem)> end;
};

// Files the list window reads, by their suffix.
[[nodiscard]] bool isListFile(const QString &path);
// Workbooks among them, by their suffix: read through the spreadsheet reader, which the window
// program loads on first use.
[[nodiscard]] bool isWorkbookFile(const QString &path);
// The file dialog's filter for them.
[[nodiscard]] QString listFileFilter();

// At most this many rows, so that the table stays within the memory of an ordinary desktop.
inline constexpr long long MaxListRows = 50'000'000;

void readList(const ListReadOptions &options, const ListReadCallbacks &callbacks, const std::atomic<bool> &cancel);
