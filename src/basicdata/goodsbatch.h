#pragma once
// The small dialogs of the goods window that change many goods at once (or one field of one
// goods item), and the category move dialog. Each runs modally and returns QDialog::Accepted
// when it changed something; the goods window then reads its list again.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class TDbTree;

// "修改商品类别": a category for the selected goods.
class TF_Spxxgl_Class : public QDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Class(int selectedCount, QWidget* parent = nullptr);
    void btnSaveClick();
    QString chosenCode() const { return m_code; }

private:
    TDbTree* m_tree;
    QLabel* m_class;
    QString m_code;
};

// "批量删除商品": deletes the selected goods that have no documents, reporting the others.
class TF_Spxxgl_Dele : public QDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Dele(const QStringList& sns, QWidget* parent = nullptr);
    void btnDeleClick();
    int deletedCount() const { return m_deleted; }

private:
    QStringList m_sns;
    QTextEdit* m_note;
    int m_deleted = 0;
};

// "批量设置库存下限".
class TF_Spxxgl_Zdkc : public QDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Zdkc(const QList<qint64>& ids, QWidget* parent = nullptr);
    void btnDeleClick();

private:
    QList<qint64> m_ids;
    QDoubleSpinBox* m_value;
};

// "批量定义批发价".
class TF_Spxxgl_Pfj : public QDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Pfj(const QString& gcSn, const QString& gcName, QWidget* parent = nullptr);
    void btnSaveClick();

private:
    QString m_gcSn;
    QComboBox* m_range;
    QComboBox* m_level;
    QComboBox* m_base;
    QDoubleSpinBox* m_factor;
};

// "简码修改".
class TF_Spxxgl_JmModi : public QDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_JmModi(qint64 id, const QString& name, const QString& code, QWidget* parent = nullptr);
    void btnSaveClick();

private:
    qint64 m_id;
    QLineEdit* m_code;
};

// "商品类别移动": moves the category key relative to the one chosen in its own tree.
class TF_Spxxgl_Move : public QDialog
{
    Q_OBJECT
public:
    TF_Spxxgl_Move(int categoryKey, QWidget* parent = nullptr);
    void selectNode();
    void btnOKClick();
    TDbTree* tree() const { return m_tree; }

private:
    int m_key;
    int m_target = 0;
    TDbTree* m_tree;
    QLabel* m_targetName;
    QComboBox* m_mode;
};

// The goods window's entry points; the goods it works on come in selection order.
int execGoodsClassDialog(QWidget* parent, const QList<qint64>& ids);
int execGoodsBatchDeleteDialog(QWidget* parent, const QStringList& snsInSelectionOrder);
int execGoodsMinStockDialog(QWidget* parent, const QList<qint64>& ids);
int execGoodsLevelPriceDialog(QWidget* parent, const QString& gcSn, const QString& gcName);
int execGoodsShortCodeDialog(QWidget* parent, qint64 id, const QString& name, const QString& code);
int execGoodsClassMoveDialog(QWidget* parent, int categoryKey);
