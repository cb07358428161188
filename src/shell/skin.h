#pragma once
// Skins: one Qt style sheet per skin in the program folder's skinfiles/<name>.qss, chosen per
// operator (jxc_skin) and applied to the whole application.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

inline const QString kDefaultSkin = QStringLiteral("iMaginary");

// The twenty skins offered, in the order of the list.
const QStringList& skinNames();
QString skinFilePath(const QString& name);
// The skin applied last ("" before the first).
QString currentSkin();

// Applies a skin. When its file is missing, every operator's stored skin becomes the default
// and the default is applied. Returns the name applied.
QString changeSkin(const QString& name);
// The logged-in operator's skin, adding the operator's row with the default when missing.
QString operatorSkin();
// Applies the logged-in operator's skin.
QString setAdminSkin();
// The skin of the first jxc_skin row (applied at start, before anyone logs in).
QString startupSkin();

// The skin dialog "更换皮肤": choosing a name applies it at once; 确定更换 stores it for the
// operator; closing otherwise keeps the look for the run and stores nothing.
class TF_Skin : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Skin(QWidget* parent = nullptr);

    static void ChangeSkin(const QString& name) { changeSkin(name); }
    static void setAdminSkin() { ::setAdminSkin(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void formActivate();
    void comSkinChange(int index);
    void btnOKClick();

    QComboBox* comSkin = nullptr;
    QPushButton* btnOK = nullptr;
    bool m_filling = false;
};
