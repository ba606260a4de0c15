#include "listreading.h"

#include "codecolumn.h"
#include "delimiter.h"
#include "encoding.h"
#include "entry.h"
#include "input.h"
#include "sheets.h"
#include "utf8.h"

#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace ean13::lists;

namespace {

constexpr std::size_t PieceSize = 1 << 16;
constexpr std::size_t StartSample = 1 << 16;   // what is read before the layout is judged
// A batch goes to the window when it holds this many rows or is this old, whichever comes first:
// often enough that the table grows as it reads, seldom enough that handing over costs little.
constexpr std::size_t BatchRows = 32768;
constexpr auto BatchAge = std::chrono::milliseconds(100);

ListStatus listStatus(ean13::Status status)
{
    switch (status) {
    case ean13::Status::Ok: return ListStatus::Ok;
    case ean13::Status::BadCheckDigit: return ListStatus::BadCheckDigit;
    case ean13::Status::NonDigit: return ListStatus::NonDigit;
    case ean13::Status::BadLength: break;
    // Refusals of entries read as UPC-E, which the list window never asks for.
    case ean13::Status::BadNumberSystem:
    case ean13::Status::BadUpcE:
    case ean13::Status::NotUpcE: break;
    }
    return ListStatus::BadLength;
}

// The first bytes of an entry, cut where a character begins.
std::string_view kept(std::string_view bytes)
{
    if (bytes.size() <= ListModel::MaxKept)
        return bytes;
    std::size_t n = ListModel::MaxKept;
    while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n;
    return bytes.substr(0, n);
}

// Turns the entries the reader finds into rows, checked as ean13 check checks them.
class RowSink final : public EntrySink
{
public:
    explicit RowSink(const ListReadCallbacks &callbacks)
        : m_callbacks(callbacks), m_since(std::chrono::steady_clock::now())
    {
        renew();
    }

    void entry(std::string_view bytes, long long line) override
    {
        // The bulk case, 13 digits, straight from the bytes: the same result as checkEntry() gives.
        if (const std::optional<ean13::Verdict> v = ean13::verdictOfThirteenDigits(bytes)) {
            ListRow row = newRow(line, listStatus(v->status), bytes, false);
            row.expected = static_cast<std::int8_t>(v->expectedCheckDigit);
            row.country = indexOf(v->country);
            row.issuer = indexOf(ean13::issuer(bytes));
            push(row, bytes);
            return;
        }
        const std::string_view text = kept(bytes);
        add(checkEntry(bytes, Rules{}), line, text, text.size() < bytes.size());
    }
    // A spreadsheet's cell: a number cell may have lost the 0 in front of a code.
    void cell(std::string_view text, long long row, bool number)
    {
        m_lostZero = number && !lostZeroNote(text, Rules{}).empty();
        entry(text, row);
        m_lostZero = false;
    }
    void beginEntry(long long line) override
    {
        m_line = line;
        m_chars = EntryChars();
        m_decoder = Utf8Decoder{};
        m_kept.clear();
        m_cut = false;
    }
    void entryBytes(std::string_view bytes) override
    {
        for (char b : bytes)
            m_decoder.feed(static_cast<unsigned char>(b), [this](char32_t c) { m_chars.add(c); });
        if (m_kept.size() < ListModel::MaxKept + 4)
            m_kept.append(bytes.substr(0, ListModel::MaxKept + 4 - m_kept.size()));
        else
            m_cut = m_cut || !bytes.empty();
    }
    void endEntry() override
    {
        m_decoder.flush([this](char32_t c) { m_chars.add(c); });
        const std::string_view text = kept(m_kept);
        add(checkEntry(m_chars, Rules{}), m_line, text, m_cut || text.size() < m_kept.size());
    }
    void missingColumn(long long line) override
    {
        ListRow row;
        row.line = line;
        row.status = ListStatus::MissingColumn;
        row.text = static_cast<std::uint32_t>(m_batch.text.size());
        push(row);
    }

    // Hands the batch over when it is due, or now with `force`.
    void flush(long long done, long long size, bool force)
    {
        const auto now = std::chrono::steady_clock::now();
        if (!force && m_batch.rows.size() < BatchRows && now - m_since < BatchAge)
            return;
        m_since = now;
        m_callbacks.batch(std::move(m_batch), done, size);
        renew();
    }
    // The table's text is counted in 32 bits, and blocks leave a little unused: 3 GiB is safe.
    [[nodiscard]] bool full() const { return m_rows >= MaxListRows || m_textBytes > (std::size_t{3} << 30); }
    void setPosition(long long done, long long size)
    {
        m_done = done;
        m_size = size;
    }

private:
    void renew()
    {
        m_batch = ListBatch{};
        m_batch.rows.reserve(BatchRows);
        m_batch.text.reserve(BatchRows * 14);
    }
    // The index of a country's or an issuer's text, named to the window the first time it is met.
    // They are the core's own texts, one address each, a few hundred in all: looked up by address
    // in a table of open slots, two lookups a row cost next to nothing, where a map took a tenth
    // of the reading.
    std::uint16_t indexOf(std::string_view text)
    {
        if (text.empty())
            return 0;
        const auto address = reinterpret_cast<std::uintptr_t>(text.data());
        for (std::size_t slot = (address * 0x9E3779B97F4A7C15ULL) >> (64 - TextSlotBits);; slot = (slot + 1) & (TextSlots - 1)) {
            TextSlot &s = m_textSlots[slot];
            if (s.address == address)
                return s.index;
            if (s.address == 0) {
                if (std::size_t{m_textsNamed} + 1 >= TextSlots / 2)
                    return 0;   // more texts than the core has: shown as none rather than slowly
                s = {address, ++m_textsNamed};
                m_batch.newTexts.push_back(text);
                return s.index;
            }
        }
    }

    ListRow newRow(long long line, ListStatus status, std::string_view text, bool cut) const
    {
        ListRow row;
        row.line = line;
        row.status = status;
        row.text = static_cast<std::uint32_t>(m_batch.text.size());
        row.textSize = static_cast<std::uint16_t>(text.size());
        row.cut = cut;
        row.lostZero = m_lostZero;
        return row;
    }
    void add(const Checked &c, long long line, std::string_view text, bool cut)
    {
        ListRow row = newRow(line, listStatus(c.status), text, cut);
        if (c.accepted()) {
            row.expected = static_cast<std::int8_t>(*c.expectedCheckDigit);
            row.country = indexOf(c.country);
            row.issuer = indexOf(c.issuer);
        }
        push(row, text);
    }
    void push(const ListRow &row, std::string_view text = {})
    {
        if (full())
            return;
        m_batch.text += text;
        m_textBytes += text.size();
        m_batch.rows.push_back(row);
        ++m_rows;
        if ((m_rows & 1023) == 0 || m_batch.rows.size() >= BatchRows)
            flush(m_done, m_size, false);
    }

    const ListReadCallbacks &m_callbacks;
    ListBatch m_batch;
    std::chrono::steady_clock::time_point m_since;
    static constexpr int TextSlotBits = 12;
    static constexpr std::size_t TextSlots = std::size_t{1} << TextSlotBits;
    struct TextSlot
    {
        std::uintptr_t address = 0;
        std::uint16_t index = 0;
    };
    std::vector<TextSlot> m_textSlots = std::vector<TextSlot>(TextSlots);
    std::uint16_t m_textsNamed = 0;
    long long m_rows = 0;
    std::size_t m_textBytes = 0;
    long long m_done = 0;
    long long m_size = 0;
    bool m_lostZero = false;   // the cell being added is a number that may have lost its 0
    // An entry that comes in pieces.
    long long m_line = 0;
    EntryChars m_chars;
    Utf8Decoder m_decoder;
    std::string m_kept;
    bool m_cut = false;
};

QString csvReadError(const std::string &error)
{
    // "line N: ..." from the CSV reader.
    const QString text = QString::fromStdString(error);
    const QString line = text.section(u':', 0, 0).section(u' ', 1, 1);
    if (text.contains(u"not closed"_s))
        return u"кавычка, открытая в строке %1, не закрыта до конца файла"_s.arg(line);
    return u"в строке %1 поле длиннее 64 МиБ"_s.arg(line);
}

bool isZipFile(std::string_view start)
{
    return start.substr(0, 4) == std::string_view("PK\x03\x04", 4);
}

// Excel 97-2003, and workbooks with a password (kept encrypted in the same compound format).
bool isCompoundFile(std::string_view start)
{
    return start.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ListLayout judge(std::string_view start, bool csv, const ListReadOptions &options)
{
    ListLayout layout;
    layout.csv = csv;
    layout.delimiter = detectDelimiter(start, false, csv, csv ? ';' : '\t');
    const auto records = sampleRecords(start, layout.delimiter);
    const CodeColumn found = findCodeColumn(records);
    if (options.column >= 0) {
        layout.column = options.column;
        layout.header = options.header;
    } else {
        layout.column = found.columns > 1 ? found.column : 0;
        layout.header = found.header;
    }
    if (found.columns > 1 && !records.empty()) {
        for (int c = 0; c < found.columns; ++c) {
            const auto &first = records.front();
            layout.columnNames.push_back(static_cast<std::size_t>(c) < first.size()
                                             ? QString::fromUtf8(first[static_cast<std::size_t>(c)]) : QString());
        }
    }
    return layout;
}

QString workbookError(const ean13::sheets::Error &e, const QString &sheet)
{
    using ean13::sheets::ErrorKind;
    switch (e.kind) {
    case ErrorKind::None:
    case ErrorKind::Stopped: break;
    case ErrorKind::CannotOpen: return u"не удалось открыть файл: %1"_s.arg(QString::fromLocal8Bit(e.message.c_str()));
    case ErrorKind::NotASpreadsheet:
        return u"это архив ZIP, но не таблица XLSX или ODS: сохраните список кодов как CSV"_s;
    case ErrorKind::Encrypted: return u"книга защищена паролем: сохраните её без пароля"_s;
    case ErrorKind::Damaged: return u"таблица повреждена, её не удалось прочитать"_s;
    case ErrorKind::TooLarge:
        return u"таблица больше, чем можно безопасно прочитать: сохраните лист с кодами как CSV"_s;
    case ErrorKind::NoSuchSheet: return u"в книге нет листа «%1»"_s.arg(sheet);
    }
    return {};
}

// The rows of one sheet of a workbook, each row's cell in the code column an entry, its line the
// row's number in the sheet; the column is judged from the first rows, as a list's is.
void readWorkbook(const ListReadOptions &options, const ListReadCallbacks &callbacks, const std::atomic<bool> &cancel)
{
    namespace sheets = ean13::sheets;
    // The first rows, held to judge the column: 50 of them, or fewer where they are large (a
    // row may hold 64 MB of text).
    constexpr std::size_t Sample = 50;
    constexpr std::size_t SampleBytes = std::size_t{16} << 20;
    // More sheets than a person would choose among are not offered.
    constexpr std::size_t MaxSheetNames = 1000;
    RowSink sink(callbacks);
    ListLayout layout;
    layout.workbook = true;
    std::vector<std::pair<long long, std::vector<sheets::Cell>>> first;   // held until the column is judged
    std::size_t firstBytes = 0;
    bool judged = false;
    bool headerPending = false;

    const auto take = [&](long long row, const std::vector<sheets::Cell> &cells) {
        if (headerPending) {
            headerPending = false;
            return;
        }
        const auto c = static_cast<std::size_t>(layout.column - 1);
        if (c >= cells.size())
            sink.cell({}, row, false);   // an empty cell, as ean13 check takes it
        else
            sink.cell(cells[c].text, row, cells[c].kind == sheets::CellKind::Number);
    };
    const auto judge = [&] {
        std::vector<std::vector<std::string>> records;
        for (const auto &[row, cells] : first) {
            records.emplace_back();
            for (const sheets::Cell &cell : cells)
                records.back().push_back(cell.text);
        }
        const CodeColumn found = findCodeColumn(records);
        if (options.column > 0) {
            layout.column = options.column;
            layout.header = options.header;
        } else {
            layout.column = found.column;
            layout.header = found.header;
        }
        if (found.columns > 1 && !records.empty())
            for (int c = 0; c < found.columns; ++c)
                layout.columnNames.push_back(static_cast<std::size_t>(c) < records.front().size()
                                                 ? QString::fromStdString(records.front()[static_cast<std::size_t>(c)])
                                                 : QString());
        callbacks.layout(layout);
        judged = true;
        headerPending = layout.header;
        for (const auto &[row, cells] : first)
            take(row, cells);
        first.clear();
    };

    std::vector<std::string> names;
    const std::string sheet = options.sheet.toStdString();
    const sheets::Error error = sheets::readWorkbookSheet(
        options.path.toStdString(), sheet,
        [&](long long row, const std::vector<sheets::Cell> &cells) {
            if (judged) {
                take(row, cells);
            } else {
                first.emplace_back(row, cells);
                for (const sheets::Cell &cell : cells)
                    firstBytes += cell.text.size() + sizeof cell;
                if (first.size() == Sample || firstBytes > SampleBytes)
                    judge();
            }
            return !cancel.load() && !sink.full();
        },
        &names, &cancel);
    if (!judged && !error)
        judge();
    sink.flush(0, 0, true);
    if (!error && !cancel.load() && !names.empty()) {
        QStringList list;
        for (std::size_t i = 0; i < names.size() && i < MaxSheetNames; ++i)
            list << QString::fromStdString(names[i]);
        callbacks.sheets(list);
    }
    if (sink.full())
        callbacks.end(u"в файле больше записей, чем окно может показать: показаны первые %L1"_s.arg(MaxListRows));
    else
        callbacks.end(workbookError(error, options.sheet));
}

template <class Reader>
QString readRest(Reader &reader, RowSink &sink, InputFile &file, Transcoder &text, std::string_view start, bool ended,
                 long long done, long long size, const std::atomic<bool> &cancel)
{
    std::vector<char> buffer(PieceSize);
    sink.setPosition(done, size);
    reader.feed(start);
    while (!ended && !reader.stopped() && !cancel.load() && !sink.full()) {
        const long long n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            const int error = errno;
            reader.finish();
            sink.flush(done, size, true);
            return u"не удалось прочитать файл до конца: %1"_s.arg(systemReason(error));
        }
        if (n == 0) {
            reader.feed(text.finish());
            break;
        }
        done += n;
        sink.setPosition(done, size);
        reader.feed(text.convert(std::string_view(buffer.data(), static_cast<std::size_t>(n))));
        sink.flush(done, size, false);   // the rows so far and the progress, also while one line goes on and on
    }
    if (!cancel.load())
        reader.finish();
    sink.flush(done, size, true);
    if (sink.full())
        return u"в файле больше записей, чем окно может показать: показаны первые %L1"_s.arg(MaxListRows);
    return {};
}

} // namespace

bool isWorkbookFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xlsx"_s || suffix == u"xlsm"_s || suffix == u"ods"_s;
}

bool isListFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"csv"_s || suffix == u"txt"_s || suffix == u"tsv"_s || isWorkbookFile(path);
}

QString listFileFilter()
{
    return u"Списки кодов (*.csv *.txt *.tsv *.xlsx *.xlsm *.ods);;Все файлы (*)"_s;
}

void readList(const ListReadOptions &options, const ListReadCallbacks &callbacks, const std::atomic<bool> &cancel)
{
    const QFileInfo info(options.path);
    if (!info.exists()) {
        callbacks.end(u"файл не найден"_s);
        return;
    }
    if (info.isDir()) {
        callbacks.end(u"это папка, а не файл"_s);
        return;
    }
    // A pipe or a device would keep the reading waiting for ever, or never end.
    if (!info.isFile()) {
        callbacks.end(u"это не обычный файл"_s);
        return;
    }
    int error = 0;
    std::optional<InputFile> file = InputFile::open(options.path.toStdString(), error);
    if (!file) {
        callbacks.end(u"не удалось открыть файл: %1"_s.arg(systemReason(error)));
        return;
    }
    const long long size = info.size();
    Transcoder text(Encoding::Auto);
    std::string start;
    std::string signature;   // the file's first bytes as they are, before any decoding
    long long done = 0;
    bool ended = false;
    std::vector<char> buffer(PieceSize);
    // One more piece of the file's start; false when it cannot be read.
    const auto readPiece = [&] {
        const long long n = file->read(buffer.data(), buffer.size());
        if (n < 0) {
            callbacks.end(u"не удалось прочитать файл: %1"_s.arg(systemReason(errno)));
            return false;
        }
        if (n == 0) {
            start.append(text.finish());
            ended = true;
            return true;
        }
        if (signature.size() < 8)
            signature.append(buffer.data(), static_cast<std::size_t>(std::min<long long>(n, 8 - static_cast<long long>(signature.size()))));
        done += n;
        start.append(text.convert(std::string_view(buffer.data(), static_cast<std::size_t>(n))));
        return true;
    };
    while (!ended && start.find('\n') == std::string::npos && start.size() < StartSample)
        if (!readPiece())
            return;
    if (isZipFile(signature)) {
        file.reset();
        readWorkbook(options, callbacks, cancel);
        return;
    }
    if (isCompoundFile(signature)) {
        callbacks.end(u"это книга Excel 97–2003 (XLS) или книга с паролем: сохраните её как XLSX без пароля или как CSV"_s);
        return;
    }
    // A few more lines, so that the column is judged on more than the first.
    while (!ended && start.size() < StartSample && std::count(start.begin(), start.end(), '\n') < 50)
        if (!readPiece())
            return;

    const QString suffix = info.suffix().toLower();
    const ListLayout layout = judge(start, suffix == u"csv"_s, options);
    callbacks.layout(layout);

    Columns columns;
    columns.column = layout.column;
    columns.delimiter = layout.delimiter;
    if (layout.header)
        columns.header = [column = layout.column](const std::vector<std::string_view> &names) {
            return names.empty() ? -1 : column;
        };
    RowSink sink(callbacks);
    QString problem;
    if (layout.csv) {
        CsvReader reader(sink, columns);
        problem = readRest(reader, sink, *file, text, start, ended, done, size, cancel);
        if (problem.isEmpty() && !reader.error().empty() && !cancel.load())
            problem = csvReadError(reader.error());
    } else {
        LineReader reader(sink, columns);
        problem = readRest(reader, sink, *file, text, start, ended, done, size, cancel);
    }
    callbacks.end(problem);
}
