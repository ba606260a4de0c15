/*
 * Holds the list window's results as a Qt table model. Batches of rows are kept in RowStore
 * chunks, each with the text its rows point into, and the model shows them either straight in
 * arrival order or, when the errors filter or a sort is set, through m_view, a vector of store
 * indices. m_allInOrder tells rowCount, append and the row mapping which of the two holds, and
 * rebuildView recomputes it and m_view whenever the filter or sort changes. Countries and issuers
 * are indices into m_texts, a shared list of texts that always begins with one empty text; colours
 * and verdict messages come from the ean13 rules through coreStatus.
 */
#include "listmodel.h"

#include "ean13.h"
#include "entry.h"
#include "windows.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace {

// MissingColumn has no core status and falls through to BadLength, like BadLength itself.
ean13::Status coreStatus(ListStatus status)
{
    switch (status) {
    case ListStatus::Ok: return ean13::Status::Ok;
    case ListStatus::BadCheckDigit: return ean13::Status::BadCheckDigit;
    case ListStatus::NonDigit: return ean13::Status::NonDigit;
    case ListStatus::BadLength:
    case ListStatus::MissingColumn: break;
    }
    return ean13::Status::BadLength;
}

// Only the status of the Analysis is set; MissingColumn gets ErrorRed directly rather than through
// listColour.
QColor rowColour(ListStatus status)
{
    ean13::Analysis analysis;
    analysis.status = coreStatus(status);
    const ean13::Rgb rgb = status == ListStatus::MissingColumn ? ean13::ErrorRed : ean13::listColour(analysis);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// A wrong check digit is a finding, blue like every finding, and the one a person has to act on:
// its row stands out on a warm ground as well, in bold.
const QColor WrongDigitGround(255, 236, 179);

// What the table shows of an entry: control characters, which a cell would show as nothing or
// as boxes, are shown as the symbols that stand for them.
QString shownEntry(std::string_view bytes, bool cut)
{
    QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Walks UTF-16 units: U+0000..U+001F become the control pictures U+2400..U+241F (a tab, 0x09,
    // shows as U+2409) and DEL becomes U+2421; surrogates lie far above and are left alone.
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    // A cut entry is marked by a trailing ellipsis.
    if (cut)
        text += u'…';
    return text;
}

} // namespace

void RowStore::clear()
{
    m_chunks.clear();
    m_starts.clear();
    m_size = 0;
}

// Empty batches add no chunk; m_starts[k] is the store index of chunk k's first row.
void RowStore::adopt(std::vector<ListRow> &&rows, std::string &&text)
{
    if (rows.empty())
        return;
    m_starts.push_back(m_size);
    m_size += rows.size();
    m_chunks.push_back({std::move(rows), std::move(text)});
}

std::size_t RowStore::chunkOf(std::size_t i) const
{
    // upper_bound finds the first chunk starting after i, so the one before it holds i: with
    // starts {0, 100, 250}, i = 120 gives chunk 1. Needs i below the store's size.
    return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), i) - m_starts.begin()) - 1;
}

std::size_t RowStore::memoryUsed() const
{
    // Counts capacities, so space reserved but unused is included.
    std::size_t bytes = m_chunks.capacity() * sizeof(Chunk) + m_starts.capacity() * sizeof(std::size_t);
    for (const Chunk &chunk : m_chunks)
        bytes += chunk.rows.capacity() * sizeof(ListRow) + chunk.text.capacity();
    return bytes;
}

ListModel::ListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Text 0 is an empty text; clear() keeps it too.
    m_texts.emplace_back();
}

void ListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_texts.assign(1, {});
    m_view = {};
    // The sort is reset below, so only the errors filter can still call for a view.
    m_allInOrder = !m_errorsOnly;
    m_correct = 0;
    m_sortColumn = -1;
    endResetModel();
    emit countsChanged();
}

void ListModel::append(ListBatch &&batch)
{
    // A batch holding only new texts still adds them and signals the counts.
    if (batch.rows.empty() && batch.newTexts.empty())
        return;
    // Texts go in before the rows that may point at them.
    m_texts.insert(m_texts.end(), batch.newTexts.begin(), batch.newTexts.end());
    if (m_allInOrder) {   // every row, in the order it came: nothing to keep but the rows
        for (const ListRow &row : batch.rows)
            m_correct += row.status == ListStatus::Ok ? 1 : 0;
        const int at = static_cast<int>(m_rows.size());
        const int added = static_cast<int>(batch.rows.size());
        // beginInsertRows is given at least one row, since its last index would otherwise fall
        // below the first.
        if (added > 0)
            beginInsertRows({}, at, at + added - 1);
        m_rows.adopt(std::move(batch.rows), std::move(batch.text));
        if (added > 0)
            endInsertRows();
        emit countsChanged();
        return;
    }
    std::vector<std::uint32_t> shownRows;
    // Each row's store index is where adopt() will put it: after every row held now.
    std::uint32_t index = static_cast<std::uint32_t>(m_rows.size());
    for (const ListRow &row : batch.rows) {
        m_correct += row.status == ListStatus::Ok ? 1 : 0;
        if (shown(row))
            shownRows.push_back(index);
        ++index;
    }
    m_rows.adopt(std::move(batch.rows), std::move(batch.text));
    if (!shownRows.empty()) {
        const int at = static_cast<int>(m_view.size());
        beginInsertRows({}, at, at + static_cast<int>(shownRows.size()) - 1);
        // Shown rows of a batch go after every row already in the view, whatever the sort order;
        // the sort is applied again only in rebuildView().
        m_view.insert(m_view.end(), shownRows.begin(), shownRows.end());
        endInsertRows();
    }
    emit countsChanged();
}

std::size_t ListModel::memoryUsed() const
{
    return m_rows.memoryUsed() + m_view.capacity() * sizeof(std::uint32_t)
           + m_texts.capacity() * sizeof(std::string_view);
}

void ListModel::setErrorsOnly(bool errorsOnly)
{
    // The same filter again causes no reset.
    if (errorsOnly == m_errorsOnly)
        return;
    m_errorsOnly = errorsOnly;
    beginResetModel();
    rebuildView();
    endResetModel();
}

void ListModel::rebuildView()
{
    m_view.clear();
    // Ascending by line is taken to be arrival order, so it needs no view either.
    m_allInOrder = !m_errorsOnly && (m_sortColumn < 0 || (m_sortColumn == LineColumn && m_sortOrder == Qt::AscendingOrder));
    if (m_allInOrder) {
        // Frees the view's memory while the store is shown directly.
        m_view.shrink_to_fit();
        return;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (shown(m_rows[i]))
            m_view.push_back(static_cast<std::uint32_t>(i));
    // Filter only: the view keeps arrival order.
    if (m_sortColumn < 0)
        return;

    // Countries and issuers in the order of the alphabet, each named once.
    std::vector<int> rank(m_texts.size());
    // Each text is converted once, not in every comparison.
    std::vector<QString> names(m_texts.size());
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        names[i] = fromUtf8(m_texts[i]);
    std::vector<std::size_t> order(m_texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return QString::localeAwareCompare(names[a], names[b]) < 0; });
    // rank[t] is text t's place in that order: if text 2 sorts first, rank[2] is 0, so comparing
    // ranks compares names.
    for (std::size_t i = 0; i < order.size(); ++i)
        rank[order[i]] = static_cast<int>(i);

    // Keys compare as pairs, number first: Code sorts by the entry's bytes, Verdict by the
    // status's enumerator value, and Corrected puts rows without a correction (0) before those
    // with one (1), each group by entry text.
    const auto key = [this, &rank](std::uint32_t i) -> std::pair<long long, std::string_view> {
        const ListRow &r = m_rows[i];
        switch (m_sortColumn) {
        case LineColumn: return {r.line, {}};
        case CodeColumn: return {0, m_rows.textOf(i)};
        case VerdictColumn: return {static_cast<int>(r.status), {}};
        case ExpectedColumn: return {r.expected, {}};
        case CorrectedColumn: return {r.status == ListStatus::BadCheckDigit ? 1 : 0, m_rows.textOf(i)};
        case CountryColumn: return {rank[r.country], {}};
        case IssuerColumn: return {rank[r.issuer], {}};
        default: return {0, {}};
        }
    };
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // Stable, and the descending case swaps the arguments rather than negating the test, so rows
    // with equal keys keep arrival order either way.
    std::stable_sort(m_view.begin(), m_view.end(), [&](std::uint32_t a, std::uint32_t b) {
        const auto ka = key(a), kb = key(b);
        return ascending ? ka < kb : kb < ka;
    });
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    // The same sort again does nothing, not even a layout change.
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The store index behind each persistent index is taken before the view changes.
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> rowsBefore;
    for (const QModelIndex &index : before)
        rowsBefore.push_back(static_cast<std::uint32_t>(indexAt(index.row())));
    m_sortColumn = column;
    m_sortOrder = order;
    rebuildView();
    // The selection and the current row stay with their rows.
    std::vector<int> position(m_rows.size(), -1);
    // Walks every shown row, so it is done only when there are persistent indexes.
    if (!before.isEmpty()) {
        for (int i = 0; i < rowCount(); ++i)
            position[indexAt(i)] = i;
        QModelIndexList after;
        for (std::size_t i = 0; i < rowsBefore.size(); ++i)
            after.push_back(index(position[rowsBefore[i]], before[static_cast<qsizetype>(i)].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString ListModel::entryText(int viewRow) const
{
    const std::string_view text = m_rows.textOf(indexAt(viewRow));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Only a wrong check digit has a correction; the entry is analysed again from its text, and when
// no corrected code comes back the cell is empty.
QString ListModel::correctedCode(std::size_t index) const
{
    if (m_rows[index].status != ListStatus::BadCheckDigit)
        return {};
    const std::string_view digits = m_rows.textOf(index);   // 12 or 13 of them: accepted
    const ean13::Analysis analysis = ean13::analyse(toCode(QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()))));
    const auto corrected = ean13::correctedCode(analysis);
    return corrected ? toQString(*corrected) : QString();
}

QString ListModel::cellText(int viewRow, int column) const
{
    const ListRow &row = rowAt(viewRow);
    switch (column) {
    case LineColumn: return QString::number(row.line);
    case CodeColumn: return shownEntry(m_rows.textOf(indexAt(viewRow)), row.cut);
    case VerdictColumn: {
        if (row.status == ListStatus::MissingColumn)
            return u"В записи нет столбца «%1»."_s.arg(m_missingColumn);
        QString verdict;
        // With no country passed only one line comes back: the refusal, or the verdict on the
        // check digit.
        ean13::forEachLine(coreStatus(row.status), {}, [&verdict](std::string_view line) {
            if (verdict.isEmpty())
                verdict = fromUtf8(line);
        });
        // The note is derived again from the entry text, with default rules.
        if (row.lostZero)
            verdict += u' ' + fromUtf8(ean13::lists::lostZeroNote(m_rows.textOf(indexAt(viewRow)), {})) + u'.';
        return verdict;
    }
    // A negative expected digit means there is none, and the cell stays empty.
    case ExpectedColumn: return row.expected >= 0 ? QString::number(row.expected) : QString();
    case CorrectedColumn: return correctedCode(indexAt(viewRow));
    case CountryColumn: return fromUtf8(m_texts[row.country]);
    case IssuerColumn: return fromUtf8(m_texts[row.issuer]);
    default: return {};
    }
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    // In arrival order the store is counted directly; otherwise only the view's rows count.
    return parent.isValid() ? 0 : static_cast<int>(m_allInOrder ? m_rows.size() : m_view.size());
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    // An index past the current count gets no data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ListRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column());
    case Qt::ToolTipRole:
        if (index.column() == VerdictColumn || index.column() == CodeColumn)
            return cellText(index.row(), index.column());   // whole, where the column cuts it short
        return {};
    // The text colour follows the status in every column.
    case Qt::ForegroundRole: return QBrush(rowColour(row.status));
    case Qt::BackgroundRole:
        if (row.status == ListStatus::BadCheckDigit)
            return QBrush(WrongDigitGround);
        return {};
    case Qt::FontRole:
        if (row.status == ListStatus::BadCheckDigit) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == LineColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == ExpectedColumn)
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles are given here; every other request goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LineColumn: return u"Строка"_s;
    case CodeColumn: return u"Код"_s;
    case VerdictColumn: return u"Результат"_s;
    case ExpectedColumn: return u"Верная цифра"_s;
    case CorrectedColumn: return u"Исправленный код"_s;
    case CountryColumn: return u"Страна"_s;
    case IssuerColumn: return u"Выдан GS1"_s;
    default: return {};
    }
}
