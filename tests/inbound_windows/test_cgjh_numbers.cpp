// What a clerk reads in a new purchase receipt when two clerks enter receipts on one set: the
// number field and the amounts count his own lines only, never opening on another clerk's number;
// the lines he left unsaved come back at his next opening with their number and their date, however
// many receipts the other clerk saved meanwhile (left with the save declined, and on a server set
// left while the outcome of their save could not be found out).
#include "common/gui/entrynumbers.h"

#include "core/documents/purchase.h"
#include "inbound/cgjh.h"

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

// 采购入库 (TF_Cgjh): goods at ¥2, ¥6 and ¥5 purchase price.
struct CgjhNumbers
{
    using Window = TF_Cgjh;
    static TDocKind kind() { return purchaseReceiptKind(); }
    static void setUp();
    static inline const QList<TEntryGoods> goods = {{QStringLiteral("A001"), QStringLiteral("螺丝A001"), 2.0, QStringLiteral("6901")},
                                                     {QStringLiteral("A002"), QStringLiteral("螺丝A002"), 6.0, QStringLiteral("6902")},
                                                     {QStringLiteral("A003"), QStringLiteral("螺丝A003"), 5.0, QStringLiteral("6903")}};
    static inline const QString priceColumn = QStringLiteral("g_jj");
    static constexpr bool stocked = false;
    static inline const QString numberLabel = QStringLiteral("jsn"), settledEdit = QStringLiteral("tsfje");
    static inline const QString header = QStringLiteral("jxc_jhd"), amountColumn = QStringLiteral("j_yfje"),
                                dateColumn = QStringLiteral("j_jhrq");
    static bool scanOnOtherMachine(TEntryDoc& doc, const QString& code) { return scanPurchaseBarcode(doc, code).ok; }
    static bool saveOnOtherMachine(TEntryDoc& doc)
    {
        return savePurchaseReceipt(doc, {kSupplierName, kSupplier, {}, {}, 1, 0}).outcome.ok;
    }
    static inline const TNewDocCase newDoc{
        .hisCode = QStringLiteral("6901"), .savedCode = QStringLiteral("6902"), .myCode = QStringLiteral("6903"), .myAmount = 5};
    static inline const TLeftLinesCase left{
        .dayOffset = -2, .firstCode = QStringLiteral("6901"), .secondCode = QStringLiteral("6903"), .amount = 7, .otherCode = QStringLiteral("6902")};
};

using CgjhNumbersTest = TEntryNumbersTest<CgjhNumbers>;

void CgjhNumbers::setUp()
{
    CgjhNumbersTest::addSupplier(kSupplier, kSupplierName);
    CgjhNumbersTest::setParam(QStringLiteral("cs_cgdj"), 2);
    CgjhNumbersTest::setParam(QStringLiteral("cs_cgje"), 0); // the paid amount follows the payable
}

} // namespace

// 李四 has an unsaved ¥2 line under the next number when 张三 opens 采购入库: 张三's receipt starts
// under a number of its own with ¥0. 李四 then saves a ¥6 receipt under the number 张三 is shown (his
// machine took it at the same moment): F2 and Esc, and 张三 still reads ¥0; his own scan goes under
// a free number and counts alone; after his save the next receipt again starts empty.
TEST_F(CgjhNumbersTest, ANewReceiptCountsTheClerksOwnLinesOnly)
{
    newDocumentCountsTheClerksOwnLinesOnly();
}

// 张三 enters two lines dated two days ago and closes the window, declining the save; 李四 saves two
// receipts of that day meanwhile. 张三 opens 采购入库 again: his receipt is there, with its number,
// its date, its lines and its amounts, and F5 saves it as it is.
TEST_F(CgjhNumbersTest, LinesLeftUnsavedComeBackAfterAnotherClerkSaved)
{
    linesLeftUnsavedComeBackAfterAnotherClerkSaved();
}

// On a server set: F5 whose commit never reached the server, and the window closed while the server
// still cannot be asked, as its message says the lines stay. 李四 saves two receipts meanwhile; 张三's
// next opening shows his receipt, and F5 saves it once.
TEST_F(CgjhNumbersTest, LinesOfASaveNeverToldComeBackAfterAnotherClerkSaved)
{
    linesOfASaveNeverToldComeBackAfterAnotherClerkSaved();
}
