// The code column of a list found without being told: by its header's name or by its cells; and
// the note on a spreadsheet's number that may have lost its leading 0.
#include "codecolumn.h"
#include "entry.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using Records = std::vector<std::vector<std::string>>;
// Registers the vector-of-rows type with Qt's meta-type system, so that QTest::addColumn and
// QFETCH can carry a whole table of records as one data column.
Q_DECLARE_METATYPE(Records)

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void codeLike_data();
    void codeLike();
    void columnName_data();
    void columnName();
    void codeColumn_data();
    void codeColumn();
    void sample();
    void lostZero_data();
    void lostZero();
};

// Each row pairs a field with whether looksLikeACode should accept it. By these rows, 8, 13 and 14
// digits pass while 7 and 15 fail. Spaces and hyphens between the digits are allowed. A decimal
// comma, a letter O where a zero belongs, or an empty field is rejected.
void TestLists::codeLike_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("code");
    QTest::newRow("13 digits") << u"4820000000000"_s << true;
    QTest::newRow("8 digits") << u"96385074"_s << true;
    QTest::newRow("14 digits") << u"14820000000001"_s << true;
    QTest::newRow("7 digits") << u"1234567"_s << false;
    QTest::newRow("15 digits") << u"123456789012345"_s << false;
    QTest::newRow("spaced and hyphenated") << u"482 0000-000000"_s << true;
    QTest::newRow("a price") << u"1234,50"_s << false;
    QTest::newRow("a letter") << u"482000000000O"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLists::codeLike()
{
    QFETCH(QString, field);
    QFETCH(bool, code);
    QCOMPARE(ean13::lists::looksLikeACode(field.toStdString()), code);
}

// Letter case, surrounding spaces and double quotes do not change the answer. A word that merely
// begins with Код, such as Кодировка, is expected not to name a code column.
void TestLists::columnName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("code");
    QTest::newRow("EAN") << u"EAN"_s << true;
    QTest::newRow("EAN-13") << u"EAN-13"_s << true;
    QTest::newRow("ean13 in lower case") << u"ean13"_s << true;
    QTest::newRow("GTIN") << u"GTIN"_s << true;
    QTest::newRow("Штрихкод") << u"Штрихкод"_s << true;
    QTest::newRow("Штрих-код in capitals") << u"ШТРИХ-КОД"_s << true;
    QTest::newRow("ШК") << u"ШК"_s << true;
    QTest::newRow("Код товара") << u"Код товара"_s << true;
    QTest::newRow("quoted, with spaces") << u"  \"Штрихкод\" "_s << true;
    QTest::newRow("Кодировка is another word") << u"Кодировка"_s << false;
    QTest::newRow("Наименование") << u"Наименование"_s << false;
    QTest::newRow("Цена") << u"Цена"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLists::columnName()
{
    QFETCH(QString, name);
    QFETCH(bool, code);
    QCOMPARE(ean13::lists::namesACodeColumn(name.toStdString()), code);
}

// Columns are counted from 1, as found.column reports them. The header flag says whether the first
// record is expected to be read as a header. When nothing looks like a code, the expected answer
// is column 1 with no header; an empty list gives the same answer.
void TestLists::codeColumn_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("header");
    QTest::newRow("one column of codes")
        << Records{{"4820000000000"}, {"4600000000008"}} << 1 << false;
    // The third column holds codes in two of its three data rows, so it is expected to win by its
    // cells. Its first cell is no code, so the first record is expected to be a header.
    QTest::newRow("codes in the third column, a header of other names")
        << Records{{"N", "Name", "Barcode no", "Price"},
                   {"1", "Хлеб", "4820000000000", "25,50"},
                   {"2", "Молоко", "4600000000008", "60"},
                   {"3", "Соль", "", "12"}}
        << 3 << true;
    // Both columns hold digits that looksLikeACode accepts (8 and 13 of them), so only the header
    // name ШК can decide between them.
    QTest::newRow("named column wins among two of digits")
        << Records{{"Артикул", "ШК"}, {"12345678", "4820000000000"}, {"87654321", "4600000000008"}} << 2 << true;
    QTest::newRow("named column of bad codes, none better")
        << Records{{"Наименование", "Штрихкод"}, {"Хлеб", "48200"}, {"Соль", "abc"}} << 2 << true;
    // The cells decide over the names here: the EAN column holds codes, while the column headed
    // Код holds words like А-1.
    QTest::newRow("a column of codes beats a named column of words")
        << Records{{"Код", "Товар", "EAN"}, {"А-1", "Хлеб", "4820000000000"}, {"А-2", "Соль", "4600000000008"}} << 3 << true;
    QTest::newRow("no header: the first record is a code")
        << Records{{"Хлеб", "4820000000000"}, {"Соль", "4600000000008"}} << 2 << false;
    // The 12-digit first entry fails looksLikeACode. Yet the first record is still expected to be
    // data rather than a header, because the rest of the column is codes.
    QTest::newRow("mostly codes, one bad entry first is still an entry")
        << Records{{"Хлеб", "482000000000"}, {"Соль", "4600000000008"}} << 2 << false;
    QTest::newRow("nothing like codes: the first column")
        << Records{{"a", "b"}, {"c", "d"}} << 1 << false;
    // The first record has a single cell and no second column. It is expected to be read as a
    // header above the codes in column 2.
    QTest::newRow("ragged records")
        << Records{{"x"}, {"y", "4820000000000", "z"}, {"q", "4600000000008"}} << 2 << true;
    QTest::newRow("empty") << Records{} << 1 << false;
}

void TestLists::codeColumn()
{
    QFETCH(Records, records);
    QFETCH(int, column);
    QFETCH(bool, header);
    const ean13::lists::CodeColumn found = ean13::lists::findCodeColumn(records);
    QCOMPARE(found.column, column);
    QCOMPARE(found.header, header);
}

// The text is split on the given delimiter, quotes are removed, and CRLF ends a record. In the
// first call the trailing 46000, which has no line end, is not returned; in the second, a lone
// line without a line end is kept. The third argument caps the count, here at 2 of 3 lines.
void TestLists::sample()
{
    using ean13::lists::sampleRecords;
    QCOMPARE(sampleRecords("\"EAN\";Имя\r\n4820000000000;\"Хлеб\"\r\n46000", ';'),
             (Records{{"EAN", "Имя"}, {"4820000000000", "Хлеб"}}));
    QCOMPARE(sampleRecords("4820000000000", ';'), (Records{{"4820000000000"}}));
    QCOMPARE(sampleRecords("a\nb\nc\n", ';', 2), (Records{{"a"}, {"b"}}));
}

void TestLists::lostZero_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("gtin");
    QTest::addColumn<bool>("upce");
    QTest::addColumn<QString>("note");
    // Builds the expected note from the digit count and the number with a 0 put in front. For
    // example, 36000291452 gives 11 and 036000291452.
    const auto note = [](const QString &number) {
        return u"Число из %1 цифр: таблица могла отбросить ведущий 0 (с ним: 0%2)"_s.arg(number.size()).arg(number);
    };
    // With neither rule set, only the 11-digit number earns the note; 12 and 13 digits get none.
    QTest::newRow("UPC-A without its 0") << u"36000291452"_s << false << false << note(u"36000291452"_s);
    QTest::newRow("a whole EAN-13") << u"4820000000000"_s << false << false << QString();
    QTest::newRow("12 digits: a code still") << u"123456789012"_s << false << false << QString();
    // Seven digits earn the note only when rules.gtin is set, or when rules.upce is set as in the
    // row below. Six digits under upce get none.
    QTest::newRow("7 digits, no GTIN-8 asked for") << u"9638507"_s << false << false << QString();
    QTest::newRow("GTIN-8 without its 0") << u"9638507"_s << true << false << note(u"9638507"_s);
    // 01234565 read as 1234565 would be number system 1 and six digits, a code of another maker.
    QTest::newRow("UPC-E without its 0") << u"1234565"_s << false << true << note(u"1234565"_s);
    QTest::newRow("six digits of UPC-E: number system 0 anyway") << u"234565"_s << false << true << QString();
    QTest::newRow("not a number") << u"3600029145A"_s << false << false << QString();
    QTest::newRow("empty") << QString() << false << false << QString();
}

void TestLists::lostZero()
{
    QFETCH(QString, number);
    QFETCH(bool, gtin);
    QFETCH(bool, upce);
    QFETCH(QString, note);
    // Rules starts default-constructed; only gtin and upce are then set from the row.
    ean13::lists::Rules rules;
    rules.gtin = gtin;
    rules.upce = upce;
    QCOMPARE(QString::fromStdString(ean13::lists::lostZeroNote(number.toStdString(), rules)), note);
}

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication, since these pure functions
// need no widgets.
QTEST_APPLESS_MAIN(TestLists)
#include "tst_lists.moc"
