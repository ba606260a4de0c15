/*
 * Turns one column of a workbook sheet into check records: the workbook is opened, its sheet is
 * read row by row through a callback, and each row's cell in the chosen column becomes an entry
 * numbered by its row. When a header is expected, the first row only resolves the column and
 * yields no entry. Failures to open the workbook, to find the column and to read the sheet each
 * become a SheetRead with an exit code and a message.
 */
#include "sheetinput.h"

#include "sheets.h"
#include "status.h"

#include <algorithm>

namespace ean13::cli {

namespace {

// A header's names as the message about an unknown column lists them.
std::string listOfNames(const std::vector<sheets::Cell> &cells)
{
    // At most 20 names are quoted: a header of 25 cells gives 20 of them and then ", …".
    constexpr std::size_t Listed = 20;
    std::string list;
    for (std::size_t i = 0; i < cells.size() && i < Listed; ++i)
        list += (i ? ", '" : "'") + excerpt(cells[i].text) + "'";
    if (cells.size() > Listed)
        list += ", …";
    return list;
}

// The column the options ask for, given the header row's cells: from 1, or 0 with `error` set.
int columnInHeader(const std::vector<sheets::Cell> &cells, const CheckOptions &options, const std::string &name,
                   std::string &error)
{
    if (options.columnNumber > 0)
        return options.columnNumber;
    if (options.column.empty())
        return 1;
    // Exact text match, so with a name in two header cells the leftmost wins; a match in the third
    // cell gives column 3.
    const auto found = std::find_if(cells.begin(), cells.end(), [&](const sheets::Cell &c) { return c.text == options.column; });
    if (found != cells.end())
        return static_cast<int>(found - cells.begin()) + 1;
    // A header cell whose text equals the name is preferred over the columnLetters position, which
    // is used only if it lies within the header row's cells.
    if (options.columnLetters > 0 && static_cast<std::size_t>(options.columnLetters) <= cells.size())
        return options.columnLetters;
    error = name + " has no column named '" + options.column + "'; the first row of its sheet has "
          + (cells.empty() ? std::string("no cells") : listOfNames(cells)) + "; a column can also be given by its letter (--column B) or number";
    return 0;
}

std::string errorText(const std::string &name, const sheets::Error &e, const std::string &sheet)
{
    switch (e.kind) {
    case sheets::ErrorKind::CannotOpen:
        return "cannot open " + name + ": " + e.message;
    case sheets::ErrorKind::NoSuchSheet: {
        std::string list;
        // Sheet names are capped at 50, with ", …" marking that there are more.
        for (std::size_t i = 0; i < e.sheets.size() && i < 50; ++i)
            list += (i ? ", '" : "'") + excerpt(e.sheets[i]) + "'";
        if (e.sheets.size() > 50)
            list += ", …";
        return name + " has no sheet named '" + sheet + "'; its sheets are " + list;
    }
    case sheets::ErrorKind::NotASpreadsheet:
        return "cannot read " + name + ": " + e.message + "; save its list as CSV and read that with --csv";
    case sheets::ErrorKind::Encrypted:
        return "cannot read " + name + ": " + e.message + "; save it without a password";
    default:
        return "cannot read " + name + ": " + e.message;
    }
}

} // namespace

SheetRead readSheetInput(const std::string &name, const CheckOptions &options, Records &records)
{
    sheets::Error error;
    const std::unique_ptr<sheets::Workbook> workbook = sheets::Workbook::open(name, error);
    if (!workbook)
        return {ExitFailure, errorText(name, error, options.sheet), false};
    bool headerPending = options.header;
    // Without a header no name is looked up: the column is the number given, else 1.
    int column = options.columnNumber > 0 ? options.columnNumber : 1;
    std::string headerError;
    error = workbook->readSheet(options.sheet, [&](long long row, const std::vector<sheets::Cell> &cells) {
        if (headerPending) {
            headerPending = false;
            column = columnInHeader(cells, options, name, headerError);
            // The header row gives no entry, and the callback returns false when no column was
            // found.
            return column > 0;
        }
        const auto c = static_cast<std::size_t>(column - 1);
        // A row with fewer cells than the column still yields an entry, an empty one, under its
        // row number.
        if (c >= cells.size()) {
            records.entry({}, row);   // an empty cell, as an empty field of a CSV line is
        } else if (cells[c].kind == sheets::CellKind::Number) {
            records.entry(cells[c].text, row, lostZeroNote(cells[c].text, options.rules));
        } else {
            records.entry(cells[c].text, row);
        }
        // Returns false once the records report that output failed.
        return !records.outputFailed();
    });
    // Checked before `error`, so a missing column is a usage error whatever the read returned.
    if (!headerError.empty())
        return {ExitUsage, headerError, true};
    if (error)
        return {ExitFailure, errorText(name, error, options.sheet), error.kind == sheets::ErrorKind::NoSuchSheet};
    // The header is still pending only when no row came at all; that is an error only when the
    // column was asked for by name alone, and otherwise an empty sheet gives no entries and
    // success.
    if (headerPending && !options.column.empty() && options.columnNumber == 0)
        return {ExitUsage, name + ": its sheet is empty, so no row names the column '" + options.column + "'", true};
    return {};
}

} // namespace ean13::cli
