#pragma once
// The Excel import windows of the basic data (entry points in importdialogs.h): the field-mapped
// wizards of goods, suppliers and customers, and the positional importers of auxiliary units,
// prices, shelves and bills of materials. The rules, the checks and the one transaction per run
// are the core's (core/basicdata/importfields.h, core/basicdata/importgoods.h); a run shows a progress bar that can
// cancel it.
#include "core/basicdata/importfields.h"
#include "core/basicdata/importgoods.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TDbTree;

// The progress callback of a run: a progress dialog over the window, its 取消 stops the run.
TImportProgress importProgress(QWidget* window, std::unique_ptr<class QProgressDialog>& holder);

class TFieldImportWizard : public QDialog
{
    Q_OBJECT
public:
    TFieldImportWizard(TFieldImportKind kind, QWidget* parent = nullptr);
    ~TFieldImportWizard() override;

    void urlExcelClick();
    void btnStartClick();
    void takeNode(const QVariant& key);
    void btnNext2Click();
    void btnOpenClick();
    void btnNext3Click();
    void chkAllClick(bool checked);
    void btnImportClick();
    void showPage(int page); // 1 to 4 (the partner wizards have 3 and 4)
    int page() const;
    TFieldImport& importer() { return m_import; }
    bool imported() const { return m_imported; }

private:
    QWidget* makePage(const QString& name);
    void fillMapping();
    void fillRows();

    TFieldImport m_import;
    bool m_imported = false;
    QStackedWidget* m_pages = nullptr;
    QWidget* RzPanel1 = nullptr;
    QWidget* RzPanel2 = nullptr;
    QWidget* RzPanel3 = nullptr;
    QWidget* RzPanel4 = nullptr;
    QGroupBox* group3 = nullptr;
    QGroupBox* group4 = nullptr;
    TDbTree* DBTreeView = nullptr;
    QLabel* leibie = nullptr;
    QPushButton* btnNext2 = nullptr;
    QPushButton* btnNext3 = nullptr;
    QPushButton* btnImport = nullptr;
    QCheckBox* chkAutoBH = nullptr;
    QCheckBox* chkAll = nullptr;
    QCheckBox* chkRepeat = nullptr;
    QTableWidget* cxGridView = nullptr;
    QTableWidget* cxGrid4View = nullptr;
    bool m_filling = false;
};

// The importers that read a workbook by column position.
class TPositionalImport : public QDialog
{
    Q_OBJECT
public:
    enum class Kind
    {
        Units,   // TF_Spxxgl_ImportFzdw
        Prices,  // TF_Spxxgl_ImportDj
        Shelves, // TF_Spxxgl_ImportKw
        Bom      // TF_Spxxgl_PlImport
    };
    TPositionalImport(Kind kind, const QString& kitSn = QString(), QWidget* parent = nullptr);
    ~TPositionalImport() override;

    void urlExcelClick();
    void btnOpenClick();  // units, bill of materials: read and check
    void btnNext3Click();
    void btnPrev4Click();
    void btnImportClick();
    void showPage(int page); // 3 or 4
    int page() const;
    bool imported() const { return m_imported; }

private:
    bool readSheet(TImportSheet* sheet);
    void fillStaged();
    void showResults(const QList<TImportResultRow>& rows);

    Kind m_kind;
    TGoodsUnitImport m_units;
    std::unique_ptr<TBomImport> m_bom;
    bool m_imported = false;
    QStackedWidget* m_pages = nullptr;
    QWidget* RzPanel3 = nullptr;
    QWidget* RzPanel4 = nullptr;
    QPushButton* btnNext3 = nullptr;
    QPushButton* btnImport = nullptr;
    QComboBox* comDj = nullptr;
    QTableWidget* cxGridView = nullptr;
};
