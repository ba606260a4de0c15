/*
 * Opens a zip workbook, tells XLSX from ODS by the parts it holds, and hands one sheet's rows, one
 * at a time, to the caller's RowHandler. For XLSX, openXlsx follows the package and workbook
 * relationships to pair each worksheet's name with its part. readTables loads the style date flags
 * and the shared string table once, and XlsxSheetHandler streams the sheet part through a
 * RowBuilder. For ODS, OdsContentHandler reads content.xml, collecting sheet names and expanding
 * repeated rows and cells of the wanted table. Handlers report failure through their error field
 * and end a read early through done, and every size check against Limits gives a TooLarge error.
 */
#include "sheets.h"

#include "cells.h"
#include "zippart.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>

namespace ean13::sheets {

namespace {

// Namespaces of ODS elements and attributes are compared against these URIs, not against prefixes,
// so any prefix bound to them matches.
constexpr std::string_view OdsNamespaceOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view OdsNamespaceTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view OdsNamespaceText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// Parses the whole C string as a decimal long long. Null, empty, partly numeric ("12a"), leading
// '+' or space, or out-of-range text gives `fallback`; "42" gives 42.
long long toNumber(const char *text, long long fallback)
{
    if (!text)
        return fallback;
    long long n = 0;
    const char *end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, n);
    return ec == std::errc() && p == end ? n : fallback;
}

// One row as it is read: cells from column A on, the emptied ones kept for the next row's strings.
class RowBuilder
{
public:
    // Keeps references to both arguments, so the limits and the handler must outlive the builder.
    RowBuilder(const Limits &limits, const RowHandler &onRow) : m_limits(limits), m_onRow(onRow) {}

    // Column from 0. Gives an error past the row's limits.
    Error set(long long column, CellKind kind, std::string_view text)
    {
        // Empty cells never widen the row: m_used stays one past the highest column holding text.
        if (kind == CellKind::Empty || text.empty())
            return {};
        if (column >= m_limits.columns)
            return {ErrorKind::TooLarge, "a row has a cell past column " + std::to_string(m_limits.columns)
                                             + ", more columns than a sheet has", {}};
        // Each cell costs its text plus one byte, and this sum is checked against the per-row
        // limit.
        m_bytes += text.size() + 1;
        if (text.size() > m_limits.cellBytes || m_bytes > m_limits.rowBytes)
            return {ErrorKind::TooLarge, "a row holds more text than can be read safely", {}};
        const auto c = static_cast<std::size_t>(column);
        if (c >= m_cells.size())
            m_cells.resize(c + 1);
        // Columns skipped between the last one set and c get kind Empty, so the handler sees
        // blanks there. Setting column 4 after column 1 marks columns 2 and 3 Empty.
        for (std::size_t i = m_used; i < c; ++i)
            m_cells[i].kind = CellKind::Empty;
        m_used = std::max(m_used, c + 1);
        m_cells[c].kind = kind;
        m_cells[c].text.assign(text);
        return {};
    }

    [[nodiscard]] bool empty() const noexcept { return m_used == 0; }

    // Hands the row on, `times` times from `row` on; false when the handler said to stop.
    bool emit(long long row, long long times, Error &error)
    {
        // A row with no text is neither handed on nor counted toward the sheet total.
        if (m_used == 0)
            return true;
        // The handler must get a vector exactly m_used long. Cells past that move to m_spare,
        // keeping their objects, and clear() puts them back. For example, 10 cells kept from an
        // earlier row with 3 used now leaves 7 spare and shows the handler 3.
        if (m_cells.size() != m_used) {
            m_spare.assign(std::make_move_iterator(m_cells.begin() + static_cast<long>(m_used)),
                           std::make_move_iterator(m_cells.end()));
            m_cells.resize(m_used);
        }
        bool more = true;
        for (long long i = 0; i < times && more; ++i) {
            // Rows count from 1, so a row numbered exactly m_limits.rows is still read.
            if (row + i > m_limits.rows) {
                error = {ErrorKind::TooLarge, "the sheet has rows past row " + std::to_string(m_limits.rows)
                                                  + ", more than a sheet has", {}};
                return false;
            }
            // m_total is never reset by clear(), so it sums every emitted row of the sheet, and
            // each repeat counts again: a 50-byte row repeated 1000 times adds 50,000 plus one
            // byte per cell each time.
            m_total += m_bytes + m_used;
            if (m_total > m_limits.sheetTextBytes) {
                error = {ErrorKind::TooLarge, "the sheet holds more text than can be read safely", {}};
                return false;
            }
            // When the handler returns false the loop ends, and the row is still cleared before
            // returning.
            more = m_onRow(row + i, m_cells);
        }
        clear();
        return more;
    }

    void clear()
    {
        // Only cells up to m_used can hold text or a kind, so only they are reset. The cells stay
        // in the vector for the next row.
        for (std::size_t i = 0; i < m_used; ++i) {
            m_cells[i].kind = CellKind::Empty;
            m_cells[i].text.clear();
        }
        // Spare cells sit after the used ones, as they did before emit moved them out, so indexes
        // match columns again.
        if (!m_spare.empty()) {
            for (Cell &cell : m_spare)
                cell.text.clear();
            m_cells.insert(m_cells.end(), std::make_move_iterator(m_spare.begin()), std::make_move_iterator(m_spare.end()));
            m_spare.clear();
        }
        m_used = 0;
        m_bytes = 0;
    }

private:
    const Limits &m_limits;
    const RowHandler &m_onRow;
    // Index is the column from 0. Its size can exceed m_used, because it keeps cells from wider
    // rows.
    std::vector<Cell> m_cells;
    // Cells past m_used, held out only while the handler runs.
    std::vector<Cell> m_spare;
    std::size_t m_used = 0;
    // Bytes of the current row only, reset by clear().
    std::uint64_t m_bytes = 0;
    // Bytes of all rows emitted since construction, checked against sheetTextBytes.
    std::uint64_t m_total = 0;
};

// A part's path in the package from a relationship's target, relative to the folder `base`.
std::string resolvePart(const std::string &base, std::string_view target)
{
    // A target starting with '/' is taken from the package root, and any other target is joined to
    // base. With base "xl/", "worksheets/s1.xml" gives "xl/worksheets/s1.xml", and
    // "/xl/styles.xml" gives "xl/styles.xml".
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1)) : base + std::string(target);
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // Using <= also takes the last segment, which has no slash after it. Empty and "." segments
    // are dropped. ".." drops the segment before it but never goes above the root, so
    // "xl/../../a.xml" gives "a.xml".
    while (begin <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', begin), joined.size());
        const std::string part = joined.substr(begin, slash - begin);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = slash + 1;
    }
    std::string path;
    for (const std::string &part : parts)
        path += (path.empty() ? "" : "/") + part;
    return path;
}

// "xl/workbook.xml" gives "xl/", trailing slash kept for joining. A name with no slash gives "".
std::string folderOf(const std::string &part)
{
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a root part "a.xml" gives
// "_rels/a.xml.rels".
std::string relsOf(const std::string &part)
{
    const std::size_t slash = part.rfind('/');
    const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + name + ".rels";
}

struct Relationship
{
    std::string id, type, target;
};

class RelsHandler final : public XmlHandler
{
public:
    std::vector<Relationship> relationships;

    void start(XmlName name, const char **a) override
    {
        // At most 100000 relationships are kept. Further ones are ignored, not reported.
        if (name.local != "Relationship" || relationships.size() >= 100000)
            return;
        const char *id = attribute(a, "Id"), *type = attribute(a, "Type"), *target = attribute(a, "Target");
        const char *mode = attribute(a, "TargetMode");
        // Relationships lacking Id, Type or Target are dropped. TargetMode External marks a target
        // outside the package, which is never read from the zip.
        if (id && type && target && !(mode && std::string_view(mode) == "External"))
            relationships.push_back({id, type, target});
    }
    void end(XmlName) override {}
    void text(std::string_view) override {}

    // Returns the first relationship whose Type ends with suffix, so
    // "…/relationships/officeDocument" matches "/officeDocument". It returns null when none does,
    // and the pointer lasts only as long as the vector is unchanged.
    [[nodiscard]] const Relationship *ofType(std::string_view suffix) const
    {
        for (const Relationship &r : relationships) {
            if (r.type.size() >= suffix.size() && r.type.compare(r.type.size() - suffix.size(), suffix.size(), suffix) == 0)
                return &r;
        }
        return nullptr;
    }
};

struct SheetEntry
{
    std::string name;
    std::string relationship;
};

class WorkbookHandler final : public XmlHandler
{
public:
    std::vector<SheetEntry> sheets;
    bool date1904 = false;

    void start(XmlName name, const char **a) override
    {
        if (name.local == "sheet" && sheets.size() < 100000) {
            const char *sheetName = attribute(a, "name");
            // Any namespaced attribute with local name "id" is taken as the relationship id, and a
            // later one wins. An unprefixed "id" is never taken.
            const char *id = nullptr;
            for (const char **p = a; *p; p += 2) {   // r:id, in whichever namespace of relationships
                const XmlName n = splitName(p[0]);
                if (n.local == "id" && !n.ns.empty())
                    id = p[1];
            }
            if (sheetName && id)
                sheets.push_back({sheetName, id});
        } else if (name.local == "workbookPr") {
            const char *d = attribute(a, "date1904");
            // Only "1" or "true" turn the 1904 date base on. A later workbookPr element overrides
            // an earlier one.
            date1904 = d && (std::string_view(d) == "1" || std::string_view(d) == "true");
        }
    }
    void end(XmlName) override {}
    void text(std::string_view) override {}
};

class StylesHandler final : public XmlHandler
{
public:
    // One flag per xf inside cellXfs, in order, so a cell's s attribute indexes it directly.
    std::vector<bool> dateStyles;

    void start(XmlName name, const char **a) override
    {
        if (name.local == "numFmt" && m_formats.size() < 100000) {
            const char *code = attribute(a, "formatCode");
            // Custom formats keyed by id; a missing or non-numeric numFmtId becomes -1, and a
            // repeated id keeps the last code.
            m_formats[toNumber(attribute(a, "numFmtId"), -1)] = code ? code : "";
        } else if (name.local == "cellXfs") {
            m_inCellXfs = true;
        } else if (name.local == "xf" && m_inCellXfs && dateStyles.size() < 1000000) {
            const long long id = toNumber(attribute(a, "numFmtId"), 0);
            const auto found = m_formats.find(id);
            // The id is clamped to [-1, 2^20] before narrowing to int. A custom code goes with it
            // when one was declared, and an empty view when none was.
            dateStyles.push_back(isDateFormat(static_cast<int>(std::clamp<long long>(id, -1, 1 << 20)),
                                              found == m_formats.end() ? std::string_view() : found->second));
        }
    }
    void end(XmlName name) override
    {
        if (name.local == "cellXfs")
            m_inCellXfs = false;
    }
    void text(std::string_view) override {}

private:
    std::map<long long, std::string> m_formats;
    bool m_inCellXfs = false;
};

// XLSX's string table, whole: all strings in one buffer.
struct StringTable
{
    std::string bytes;
    // ends[i] is the byte offset where string i ends; string i starts at ends[i-1], or 0 for the
    // first.
    std::vector<std::uint64_t> ends;

    // Strings "ab" and "cde" give bytes "abcde" and ends {2, 5}, so at(1) is "cde". The caller
    // must ensure i < ends.size().
    [[nodiscard]] std::string_view at(std::size_t i) const
    {
        const std::uint64_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(bytes).substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(ends[i] - begin));
    }
};

class SharedStringsHandler final : public XmlHandler
{
public:
    SharedStringsHandler(StringTable &table, const Limits &limits) : m_table(table), m_limits(limits) {}

    // Several t runs inside one si (rich text) are appended together into one string. t inside rPh
    // is phonetic and skipped.
    void start(XmlName name, const char **) override
    {
        if (name.local == "si") {
            m_inItem = true;
        } else if (name.local == "rPh") {
            ++m_phonetic;   // the reading of East Asian text, not shown in the cell
        } else if (name.local == "t" && m_inItem && m_phonetic == 0) {
            m_inText = true;
        }
    }
    void end(XmlName name) override
    {
        if (name.local == "t") {
            m_inText = false;
        } else if (name.local == "rPh") {
            --m_phonetic;
        } else if (name.local == "si" && m_inItem) {
            m_inItem = false;
            // Once the count limit is reached the item is not recorded and error is set.
            if (m_table.ends.size() >= m_limits.stringTableCount) {
                error = {ErrorKind::TooLarge, "its string table holds more than " + std::to_string(m_limits.stringTableCount)
                                                  + " strings, too many to be read safely", {}};
                return;
            }
            m_table.ends.push_back(m_table.bytes.size());
        }
    }
    void text(std::string_view text) override
    {
        if (!m_inText)
            return;
        // The byte limit covers the whole table, not a single string.
        if (m_table.bytes.size() + text.size() > m_limits.stringTableBytes) {
            error = {ErrorKind::TooLarge, "its string table holds more text than can be read safely", {}};
            return;
        }
        m_table.bytes.append(text);
    }

private:
    StringTable &m_table;
    const Limits &m_limits;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

class XlsxSheetHandler final : public XmlHandler
{
public:
    XlsxSheetHandler(const StringTable &strings, const std::vector<bool> &dateStyles, bool date1904, const Limits &limits,
                     const RowHandler &onRow)
        : m_strings(strings), m_dateStyles(dateStyles), m_date1904(date1904), m_limits(limits), m_row(limits, onRow)
    {
    }

    void start(XmlName name, const char **a) override
    {
        // After the handler asked to stop or an error, the rest of the part is ignored.
        if (done || error)
            return;
        if (name.local == "row") {
            m_row.clear();
            const long long r = toNumber(attribute(a, "r"), 0);
            m_rowNumber = r >= 1 ? r : m_rowNumber + 1;   // rows count from 1: no number, or a wrong one, is the next
            m_column = -1;
        } else if (name.local == "c") {
            // A cell with no t attribute is numeric ("n").
            m_type.assign(attribute(a, "t") ? attribute(a, "t") : "n");
            m_style = toNumber(attribute(a, "s"), 0);
            const char *ref = attribute(a, "r");
            // Without an r attribute a cell follows the previous one. m_column starts each row at
            // -1, so the first such cell lands in column 0.
            m_column = ref ? columnOfReference(ref) : m_column + 1;
            m_value.clear();
            m_inline.clear();
        } else if (name.local == "v") {
            m_in = In::Value;
        } else if (name.local == "rPh") {
            ++m_phonetic;
        } else if (name.local == "t" && m_phonetic == 0) {
            m_in = In::Inline;
        }
    }

    void end(XmlName name) override
    {
        if (done || error)
            return;
        if (name.local == "v" || name.local == "t") {
            m_in = In::Nothing;
        } else if (name.local == "rPh") {
            --m_phonetic;
        } else if (name.local == "c") {
            cell();
        } else if (name.local == "row") {
            // emit returning false with no error means the row handler asked to stop, so done ends
            // the read.
            if (!m_row.emit(m_rowNumber, 1, error) && !error)
                done = true;
        }
    }

    void text(std::string_view text) override
    {
        if (m_in == In::Nothing || done || error)
            return;
        // v and inline t text go to separate buffers, each capped at cellBytes; several text
        // chunks of one element are appended.
        std::string &into = m_in == In::Value ? m_value : m_inline;
        if (into.size() + text.size() > m_limits.cellBytes) {
            error = {ErrorKind::TooLarge, "a cell holds more text than can be read safely", {}};
            return;
        }
        into.append(text);
    }

private:
    enum class In { Nothing, Value, Inline };

    // Only the leading letters count, so "BC12" uses "BC". columnFromLetters counts from 1, and
    // the result is made to count from 0 here.
    static long long columnOfReference(std::string_view ref)
    {
        std::size_t letters = 0;
        while (letters < ref.size() && ((ref[letters] >= 'A' && ref[letters] <= 'Z') || (ref[letters] >= 'a' && ref[letters] <= 'z')))
            ++letters;
        const int column = columnFromLetters(ref.substr(0, letters));
        // A result of 0 becomes the largest int rather than column A, so set() judges it against
        // the column limit instead of placing it at A.
        return column == 0 ? std::numeric_limits<int>::max() : column - 1;
    }

    void cell()
    {
        if (m_column < 0)
            m_column = 0;
        CellKind kind = CellKind::Text;
        std::string text;
        // Shared string index: an empty v gives no cell, and an index outside the table is
        // Damaged. With 3 strings, v "3" fails.
        if (m_type == "s") {
            if (m_value.empty())
                return;
            const long long i = toNumber(m_value.c_str(), -1);
            if (i < 0 || static_cast<std::uint64_t>(i) >= m_strings.ends.size()) {
                error = {ErrorKind::Damaged, "a cell refers to string " + m_value + " of a table of "
                                                 + std::to_string(m_strings.ends.size()), {}};
                return;
            }
            error = m_row.set(m_column, CellKind::Text, m_strings.at(static_cast<std::size_t>(i)));
            return;
        }
        if (m_type == "inlineStr") {
            text = std::move(m_inline);
        } else if (m_type == "str") {
            text = std::move(m_value);
        } else if (m_type == "b") {
            kind = CellKind::Boolean;
            // Any non-empty value other than "0" is TRUE.
            text = m_value.empty() ? "" : m_value == "0" ? "FALSE" : "TRUE";
        } else if (m_type == "e") {
            kind = CellKind::Error;
            text = std::move(m_value);
        } else if (m_type == "d") {
            kind = CellKind::Date;
            text = isoDateTime(m_value);
        } else if (m_value.empty()) {
            return;
        } else if (m_style >= 0 && static_cast<std::size_t>(m_style) < m_dateStyles.size() && m_dateStyles[static_cast<std::size_t>(m_style)]) {
            kind = CellKind::Date;
            text = dateFromSerial(m_value, m_date1904);
        } else {
            kind = CellKind::Number;
            text = numberText(m_value);
            // numberText gives empty when the value does not read as a number.
            if (text.empty()) {
                kind = CellKind::Text;   // not a number after all: shown as it stands
                text = std::move(m_value);
            }
        }
        error = m_row.set(m_column, kind, text);
    }

    // References into Workbook::Impl's tables, which must outlive the handler.
    const StringTable &m_strings;
    const std::vector<bool> &m_dateStyles;
    bool m_date1904;
    const Limits &m_limits;
    RowBuilder m_row;
    long long m_rowNumber = 0;
    // Column from 0 of the current cell, -1 before a row's first cell.
    long long m_column = -1;
    std::string m_type;
    long long m_style = 0;
    std::string m_value;
    std::string m_inline;
    In m_in = In::Nothing;
    int m_phonetic = 0;
};

// content.xml of an ODS file: every sheet's name, and the rows of the one asked for.
class OdsContentHandler final : public XmlHandler
{
public:
    // With `allNames`, the reading goes on past the sheet read, for the names of those after it.
    OdsContentHandler(std::string_view wanted, bool first, const Limits &limits, const RowHandler *onRow, bool allNames = false)
        : m_wanted(wanted), m_first(first), m_allNames(allNames), m_limits(limits), m_onRow(onRow), m_row(limits, onRow ? *onRow : m_noRows)
    {
    }

    // Names of the outer tables, in document order, at most 100000.
    std::vector<std::string> names;
    // True once a table matching the request started being read.
    bool found = false;

    void start(XmlName name, const char **a) override
    {
        if (done || error)
            return;
        // Inside an annotation, elements only change the depth, so its cells, paragraphs and text
        // are all ignored.
        if (m_annotation > 0) {
            ++m_annotation;
            return;
        }
        // Tables are counted by depth, so a table nested inside a cell neither becomes a sheet nor
        // adds a name.
        if (name.ns == OdsNamespaceTable && name.local == "table") {
            ++m_tableDepth;
            if (m_tableDepth == 1) {
                const char *n = attribute(a, OdsNamespaceTable, "name");
                if (names.size() < 100000)
                    names.emplace_back(n ? n : "");
                // Only read when a row handler exists: the first table when no name was asked for,
                // otherwise every table whose name equals the one wanted.
                m_reading = m_onRow && ((m_first && names.size() == 1) || (!m_first && names.back() == m_wanted));
                found = found || m_reading;
                m_rowNumber = 0;
            }
            return;
        }
        if (!m_reading || m_tableDepth != 1)
            return;
        if (name.ns == OdsNamespaceOffice && name.local == "annotation") {
            m_annotation = 1;   // a comment on the cell, not its value
        } else if (name.ns == OdsNamespaceTable && name.local == "table-row") {
            // A missing, non-numeric or below-1 repeat count means 1.
            m_rowRepeat = std::max<long long>(1, toNumber(attribute(a, OdsNamespaceTable, "number-rows-repeated"), 1));
            m_row.clear();
            m_column = 0;
        } else if (name.ns == OdsNamespaceTable && (name.local == "table-cell" || name.local == "covered-table-cell")) {
            m_cellRepeat = std::max<long long>(1, toNumber(attribute(a, OdsNamespaceTable, "number-columns-repeated"), 1));
            const char *type = attribute(a, OdsNamespaceOffice, "value-type");
            m_type = type ? type : "";
            // The typed value sits in date-value for dates, boolean-value for booleans, and
            // office:value for every other type. A string cell has none, so m_value stays empty
            // and its text is used.
            const char *value = attribute(a, OdsNamespaceOffice, m_type == "date" ? "date-value" : m_type == "boolean" ? "boolean-value" : "value");
            m_value = value ? value : "";
            m_text.clear();
            m_paragraphs = 0;
            m_inCell = true;
        } else if (m_inCell && name.ns == OdsNamespaceText) {
            if (name.local == "p" || name.local == "h") {
                // The second and later paragraphs of a cell are joined with a newline: two p
                // elements "a" and "b" give "a\nb".
                if (m_paragraphs++ > 0)
                    add("\n");
                ++m_inParagraph;
            } else if (name.local == "s") {
                // text:s stands for c spaces, clamped to 1..65536; c="3" adds three spaces.
                const long long n = std::clamp<long long>(toNumber(attribute(a, OdsNamespaceText, "c"), 1), 1, 1 << 16);
                add(std::string(static_cast<std::size_t>(n), ' '));
            } else if (name.local == "tab") {
                add("\t");
            } else if (name.local == "line-break") {
                add("\n");
            }
        }
    }

    void end(XmlName name) override
    {
        if (done || error)
            return;
        if (m_annotation > 0) {
            --m_annotation;
            return;
        }
        if (name.ns == OdsNamespaceTable && name.local == "table") {
            // Ending the read table sets done unless all names are wanted, in which case parsing
            // goes on to collect the names of later tables.
            if (--m_tableDepth == 0 && m_reading) {
                m_reading = false;
                done = !m_allNames;
            }
            return;
        }
        if (!m_reading || m_tableDepth != 1)
            return;
        if (name.ns == OdsNamespaceTable && (name.local == "table-cell" || name.local == "covered-table-cell")) {
            cell();
            m_inCell = false;
        } else if (name.ns == OdsNamespaceTable && name.local == "table-row") {
            // Blank rows are never emitted but still advance the row number by their repeat count.
            if (m_row.empty()) {
                m_rowNumber = std::min(m_rowNumber + m_rowRepeat, (1LL << 40));
                return;
            }
            // Rows are numbered from 1. With m_rowNumber 4 and a repeat of 3, rows 5, 6 and 7 get
            // the same cells and m_rowNumber becomes 7.
            if (!m_row.emit(m_rowNumber + 1, m_rowRepeat, error) && !error)
                done = true;
            // The 2^40 cap keeps huge repeat counts from overflowing.
            m_rowNumber = std::min(m_rowNumber + m_rowRepeat, (1LL << 40));
        } else if (name.ns == OdsNamespaceText && (name.local == "p" || name.local == "h")) {
            --m_inParagraph;
        }
    }

    void text(std::string_view text) override
    {
        // Text counts only inside a paragraph of a cell in the table being read.
        if (!done && !error && m_reading && m_inCell && m_inParagraph > 0 && m_annotation == 0)
            add(text);
    }

private:
    void add(std::string_view text)
    {
        if (m_text.size() + text.size() > m_limits.cellBytes) {
            error = {ErrorKind::TooLarge, "a cell holds more text than can be read safely", {}};
            return;
        }
        m_text.append(text);
    }

    void cell()
    {
        CellKind kind = CellKind::Text;
        std::string shown;
        // A float that numberText rejects falls back to the cell's displayed text.
        if (m_type == "float") {
            kind = CellKind::Number;
            shown = numberText(m_value);
            if (shown.empty())
                shown = m_text;
        } else if (m_type == "percentage" || m_type == "currency") {
            kind = CellKind::Number;
            shown = m_text.empty() ? numberText(m_value) : m_text;
        } else if (m_type == "date") {
            kind = CellKind::Date;
            shown = m_value.empty() ? m_text : isoDateTime(m_value);
        } else if (m_type == "boolean") {
            kind = CellKind::Boolean;
            // Only "true" and "false" are mapped. Any other value shows the cell's text.
            shown = m_value == "true" ? "TRUE" : m_value == "false" ? "FALSE" : m_text;
        } else {
            shown = m_text;
        }
        // Cells with nothing to show only advance the column.
        if (!shown.empty()) {
            // The whole run is checked once, so no copy is written when the run would cross the
            // limit. With m_column 10, a repeat of 5 and a limit of 12, the run fails.
            if (m_column + m_cellRepeat > m_limits.columns) {
                error = {ErrorKind::TooLarge, "a row has a cell past column " + std::to_string(m_limits.columns)
                                                  + ", more columns than a sheet has", {}};
                return;
            }
            for (long long i = 0; i < m_cellRepeat && !error; ++i)
                error = m_row.set(m_column + i, kind, shown);
        }
        // Capped at 2^40 so long runs of repeated blank cells cannot overflow.
        m_column = std::min(m_column + m_cellRepeat, (1LL << 40));
    }

    std::string m_wanted;
    bool m_first;
    bool m_allNames;
    const Limits &m_limits;
    const RowHandler *m_onRow;
    // Declared before m_row, so it is built before m_row takes a reference to it. It is never
    // called, because m_reading needs m_onRow.
    RowHandler m_noRows = [](long long, const std::vector<Cell> &) { return false; };
    RowBuilder m_row;
    // Nesting depth of table elements; only depth 1 is a sheet.
    int m_tableDepth = 0;
    bool m_reading = false;
    // Nesting depth inside office:annotation; 0 outside one.
    int m_annotation = 0;
    // Counts rows from 1, so the next row is m_rowNumber + 1.
    long long m_rowNumber = 0;   // rows of the sheet before this one
    long long m_rowRepeat = 1;
    long long m_column = 0;
    long long m_cellRepeat = 1;
    bool m_inCell = false;
    // Depth of open p or h elements in the cell; text outside them is not part of the value.
    int m_inParagraph = 0;
    // Paragraphs seen in the current cell, used to put newlines between them.
    int m_paragraphs = 0;
    std::string m_type;
    std::string m_value;
    std::string m_text;
};

} // namespace

struct Workbook::Impl
{
    // Keeps the zip open for the life of the Workbook, so each sheet read parses its part again.
    std::unique_ptr<ZipFile> zip;
    Limits limits;
    WorkbookFormat format = WorkbookFormat::Xlsx;
    // XLSX
    std::vector<std::string> names;
    // Same index as names: sheetParts[i] is the part of the worksheet names[i].
    std::vector<std::string> sheetParts;
    // Empty when the workbook has no shared strings or styles relationship.
    std::string sharedStringsPart;
    std::string stylesPart;
    bool date1904 = false;
    // Set only after both tables load without error, so a failed load is tried again on the next
    // read.
    bool tablesRead = false;
    StringTable strings;
    std::vector<bool> dateStyles;
    // ODS
    bool namesKnown = false;

    Error openXlsx();
    Error readTables();
    Error readXlsx(std::string_view sheet, const RowHandler &onRow, const std::atomic<bool> *stop);
    Error readOds(std::string_view sheet, const RowHandler *onRow, const std::atomic<bool> *stop, bool allNames = false);
};

namespace {

// Quotes the names and joins them with commas: {"A", "B"} gives "'A', 'B'". The names also go into
// the error itself.
Error noSuchSheet(std::string_view sheet, const std::vector<std::string> &names)
{
    std::string list;
    for (const std::string &name : names)
        list += (list.empty() ? "'" : ", '") + name + "'";
    return {ErrorKind::NoSuchSheet, "it has no sheet named '" + std::string(sheet) + "'; its sheets are " + list, names};
}

} // namespace

Error Workbook::Impl::openXlsx()
{
    // The usual workbook location, used when the package has no root relationships.
    std::string workbookPart = "xl/workbook.xml";
    if (zip->has("_rels/.rels")) {
        RelsHandler rels;
        if (Error e = zip->parse("_rels/.rels", limits.partBytes, rels, nullptr))
            return e;
        // Targets of root relationships are taken from the package root, hence the empty base.
        if (const Relationship *r = rels.ofType("/officeDocument"))
            workbookPart = resolvePart("", r->target);
    }
    WorkbookHandler workbook;
    if (Error e = zip->parse(workbookPart, limits.partBytes, workbook, nullptr))
        return e;
    date1904 = workbook.date1904;
    RelsHandler rels;
    if (Error e = zip->parse(relsOf(workbookPart), limits.partBytes, rels, nullptr))
        return e;
    const std::string base = folderOf(workbookPart);
    for (const SheetEntry &sheet : workbook.sheets) {
        // A sheet whose id matches no relationship is skipped like a non-worksheet.
        const auto r = std::find_if(rels.relationships.begin(), rels.relationships.end(),
                                    [&](const Relationship &x) { return x.id == sheet.relationship; });
        // A chart sheet or a dialog sheet has no cells: only worksheets are listed.
        if (r == rels.relationships.end() || r->type.size() < 10 || r->type.compare(r->type.size() - 10, 10, "/worksheet") != 0)
            continue;
        names.push_back(sheet.name);
        sheetParts.push_back(resolvePart(base, r->target));
    }
    if (const Relationship *r = rels.ofType("/sharedStrings"))
        sharedStringsPart = resolvePart(base, r->target);
    if (const Relationship *r = rels.ofType("/styles"))
        stylesPart = resolvePart(base, r->target);
    // Every name found here comes with a part, so later reads can rely on index 0 existing.
    if (names.empty())
        return {ErrorKind::Damaged, "its workbook lists no worksheet", {}};
    return {};
}

Error Workbook::Impl::readTables()
{
    if (tablesRead)
        return {};
    // A styles part that is absent gives no date flags, so serial numbers show as plain numbers.
    if (!stylesPart.empty() && zip->has(stylesPart)) {
        StylesHandler styles;
        if (Error e = zip->parse(stylesPart, limits.partBytes, styles, nullptr))
            return e;
        dateStyles = std::move(styles.dateStyles);
    }
    if (!sharedStringsPart.empty()) {
        // Room for what the part can hold, as its size in the directory says (within the limits),
        // so that the table is not copied as it grows: a copy would need its size twice over.
        const std::uint64_t declared = zip->declaredSize(sharedStringsPart);
        strings.bytes.reserve(static_cast<std::size_t>(std::min(declared, limits.stringTableBytes)));
        strings.ends.reserve(static_cast<std::size_t>(std::min(declared / 12, limits.stringTableCount)));   // <si><t/></si>
        SharedStringsHandler handler(strings, limits);
        if (Error e = zip->parse(sharedStringsPart, limits.sharedStringsBytes, handler, nullptr)) {
            // On failure the partial table is dropped and tablesRead stays false.
            strings = {};
            return e;
        }
    }
    tablesRead = true;
    return {};
}

Error Workbook::Impl::readXlsx(std::string_view sheet, const RowHandler &onRow, const std::atomic<bool> *stop)
{
    std::size_t index = 0;
    // An empty name means the first worksheet; openXlsx ensured there is one.
    if (!sheet.empty()) {
        const auto found = std::find(names.begin(), names.end(), sheet);
        if (found == names.end())
            return noSuchSheet(sheet, names);
        index = static_cast<std::size_t>(found - names.begin());
    }
    // Loaded before the sheet, because its cells refer into the string table and style flags.
    if (Error e = readTables())
        return e;
    XlsxSheetHandler handler(strings, dateStyles, date1904, limits, onRow);
    return zip->parse(sheetParts[index], limits.sheetBytes, handler, stop);
}

Error Workbook::Impl::readOds(std::string_view sheet, const RowHandler *onRow, const std::atomic<bool> *stop, bool allNames)
{
    // An empty sheet name asks for the first table.
    OdsContentHandler handler(sheet, sheet.empty(), limits, onRow, allNames);
    if (Error e = zip->parse("content.xml", limits.sheetBytes, handler, stop))
        return e;
    // done is set only when the handler ended the reading early, after the wanted sheet or at the
    // row handler's request. Otherwise every table was seen, and the names are kept for later
    // calls.
    if (!handler.done) {   // read through: every name is known
        names = handler.names;
        namesKnown = true;
    }
    // found is false only when no table was read, and then nothing set done, so the names listed
    // are complete.
    if (onRow && !handler.found) {
        if (names.empty() && namesKnown)
            return {ErrorKind::Damaged, "it holds no sheet", {}};
        return noSuchSheet(sheet, names);
    }
    return {};
}

Workbook::Workbook(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const std::string &path, Error &error, Limits limits)
{
    error = {};
    // The first four bytes are checked before the zip is opened; a shorter file passes fewer.
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char start[4] = {};
        const std::size_t n = std::fread(start, 1, sizeof start, f);
        std::fclose(f);
        if (!looksLikeZip(std::string_view(start, n))) {
            error = {ErrorKind::NotASpreadsheet, "it is not a zip file, as XLSX and ODS workbooks are", {}};
            return nullptr;
        }
    } else {
        error = {ErrorKind::CannotOpen, std::strerror(errno), {}};
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->zip = ZipFile::open(path, limits, error);
    if (!impl->zip)
        return nullptr;
    // A mimetype part marks an OpenDocument package. Its content is read up to 256 bytes and must
    // start with the spreadsheet type.
    if (impl->zip->has("mimetype")) {
        std::string mimetype;
        if ((error = impl->zip->read("mimetype", 256, mimetype)))
            return nullptr;
        if (mimetype.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) != 0) {
            error = {ErrorKind::NotASpreadsheet, "it is an OpenDocument file of another kind (" + mimetype + "), not a spreadsheet", {}};
            return nullptr;
        }
        if (!impl->zip->has("content.xml")) {
            error = {ErrorKind::Damaged, "the part content.xml is missing", {}};
            return nullptr;
        }
        impl->format = WorkbookFormat::Ods;
    } else if (impl->zip->has("[Content_Types].xml")
               && (impl->zip->has("xl/workbook.xml") || impl->zip->has("_rels/.rels"))) {
        // XLSX needs [Content_Types].xml and either the usual workbook part or root relationships
        // to find it by.
        impl->format = WorkbookFormat::Xlsx;
        if ((error = impl->openXlsx()))
            return nullptr;
    } else {
        error = {ErrorKind::NotASpreadsheet, "it is a zip file, but neither an XLSX nor an ODS workbook", {}};
        return nullptr;
    }
    return std::unique_ptr<Workbook>(new Workbook(std::move(impl)));
}

WorkbookFormat Workbook::format() const noexcept
{
    return m_impl->format;
}

Error Workbook::sheetNames(std::vector<std::string> &names, const std::atomic<bool> *stop)
{
    // XLSX names are known once open succeeds. ODS names need one full pass with no row handler,
    // after which they are kept.
    if (m_impl->format == WorkbookFormat::Ods && !m_impl->namesKnown) {
        if (Error e = m_impl->readOds({}, nullptr, stop))
            return e;
    }
    names = m_impl->names;
    return {};
}

Error Workbook::readSheet(std::string_view sheet, const RowHandler &onRow, const std::atomic<bool> *stop,
                          std::vector<std::string> *names)
{
    // When names are asked for, the ODS read goes on past the sheet to collect every name.
    Error error;
    if (m_impl->format == WorkbookFormat::Ods)
        error = m_impl->readOds(sheet, &onRow, stop, names != nullptr);
    else
        error = m_impl->readXlsx(sheet, onRow, stop);
    // If the ODS read ended early, by the row handler stopping, the names are incomplete and
    // *names is left as it was.
    if (names && !error && (m_impl->format == WorkbookFormat::Xlsx || m_impl->namesKnown))
        *names = m_impl->names;
    return error;
}

Error readWorkbookSheet(const std::string &path, std::string_view sheet, const RowHandler &onRow,
                        std::vector<std::string> *names, const std::atomic<bool> *stop)
{
    Error error;
    // The workbook lives only for this call and is closed when it returns.
    const std::unique_ptr<Workbook> workbook = Workbook::open(path, error);
    if (!workbook)
        return error;
    return workbook->readSheet(sheet, onRow, stop, names);
}

} // namespace ean13::sheets
