// What a clerk reads in a new sale when two clerks sell on one set: the number field and 应收/实收
// count his own lines only (a sale sums its lines without the pseudo goods, by its own total), never
// opening on another clerk's number; the lines he left unsaved come back at his next opening with
// their number and their date, however many sales the other clerk saved meanwhile.
#include "common/gui/entrynumbers.h"

#include "core/documents/sales.h"
#include "outbound/spxs.h"

namespace {

const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("华联超市");

// 商品销售 (TF_Spxs): goods at ¥45, ¥6 and ¥8 sale price, each with stock.
struct SpxsNumbers
{
    using Window = TF_Spxs;
    static TDocKind kind() { return saleKind(); }
    static void setUp();
    static inline const QList<TEntryGoods> goods = {{QStringLiteral("P1"), QStringLiteral("货品P1"), 45.0, QStringLiteral("69P1")},
                                                     {QStringLiteral("P2"), QStringLiteral("货品P2"), 6.0, QStringLiteral("69P2")},
                                                     {QStringLiteral("P3"), QStringLiteral("货品P3"), 8.0, QStringLiteral("69P3")}};
    static inline const QString priceColumn = QStringLiteral("g_sj");
    static constexpr bool stocked = true;
    static inline const QString numberLabel = QStringLiteral("gldjh"), settledEdit = QStringLiteral("tssje");
    static inline const QString header = QStringLiteral("jxc_lsxsd"), amountColumn = QStringLiteral("ls_yfje"),
                                dateColumn = QStringLiteral("substr(ls_xsrq,1,10)");
    static bool scanOnOtherMachine(TEntryDoc& doc, const QString& code) { return scanSaleBarcode(doc, kCustomer, code).ok; }
    static bool saveOnOtherMachine(TEntryDoc& doc)
    {
        TSaleSaveInput in;
        in.customerName = kCustomerName;
        in.customer = kCustomer;
        in.settlement = 1;
        return saveSale(doc, in).outcome.ok;
    }
    static inline const TNewDocCase newDoc{
        .hisCode = QStringLiteral("69P1"), .savedCode = QStringLiteral("69P2"), .myCode = QStringLiteral("69P3"), .myAmount = 8};
    static inline const TLeftLinesCase left{
        .dayOffset = -1, .firstCode = QStringLiteral("69P2"), .secondCode = QStringLiteral("69P3"), .amount = 14, .otherCode = QStringLiteral("69P1")};
};

using SpxsNumbersTest = TEntryNumbersTest<SpxsNumbers>;

void SpxsNumbers::setUp()
{
    SpxsNumbersTest::addCustomer(kCustomer, kCustomerName);
    SpxsNumbersTest::setParam(QStringLiteral("cs_kc"), 0);
    SpxsNumbersTest::setParam(QStringLiteral("cs_xsje"), 0); // the received amount follows the amount owed
    gSession.canSeeSj = true;
}

} // namespace

// 李四 has an unsaved ¥45 line under the next sales number when 张三 opens 商品销售: 张三's sale starts
// under a number of its own with ¥0 owed. 李四 then saves a ¥6 sale under the number 张三 is shown:
// F2 and Esc, and 张三 still reads ¥0; his own scan counts alone; after his save the next sale again
// starts empty.
TEST_F(SpxsNumbersTest, ANewSaleCountsTheClerksOwnLinesOnly)
{
    newDocumentCountsTheClerksOwnLinesOnly();
}

// 张三 sells two goods dated yesterday and closes the window, declining the save; 李四 saves two sales
// of that day meanwhile. 张三 opens 商品销售 again: his sale is there, with its number, its date, its
// lines and its amounts, and F5 saves it as it is.
TEST_F(SpxsNumbersTest, LinesLeftUnsavedComeBackAfterAnotherClerkSaved)
{
    linesLeftUnsavedComeBackAfterAnotherClerkSaved();
}
