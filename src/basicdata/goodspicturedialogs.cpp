/*
 * Supplies the camera and picture display for the goods picture dialogs. makeGoodsCamera uses an
 * installed factory first. Without one, and only in a build with Qt Multimedia, it uses the system
 * camera; any null result falls back to a camera that reports itself unavailable, so callers
 * always get an object. TF_Spxxgl_Pic shows an existing picture, captures a frame on 拍照 and stores
 * it on 保存, passing the path back in gHandOff.dialogResult. TF_Spxxgl_Pic2 loads the named file
 * into a box, and execGoodsPictureViewer warns when nothing loaded before running it.
 */
#include "basicdata/goodspicturedialogs.h"

#include "core/basicdata/goodspicture.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "platform/picture/goodspictureimage.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A machine without a camera (and a build without Qt Multimedia).
class TNoCamera : public IGoodsCamera
{
public:
    bool available() const override { return false; }
    void start() override {}
    void stop() override {}
    QImage capture() override { return QImage(); }
};

// The factory is a function-local static, built on first use and empty until setGoodsCameraFactory
// fills it; makeGoodsCamera treats the empty state as no factory installed.
TGoodsCameraFactory& cameraFactory()
{
    static TGoodsCameraFactory factory;
    return factory;
}

QLabel* pictureBox(QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setObjectName(QStringLiteral("Image_Pic"));
    box->setAlignment(Qt::AlignCenter);
    box->setFrameShape(QFrame::StyledPanel);
    box->setMinimumSize(320, 240);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

// A null image clears the box. Otherwise the image is fitted, aspect ratio kept, into the box's
// current size less 4 pixels each way; for example, in a 320x240 box a 640x480 frame is fitted
// within 316x236.
void showImage(QLabel* box, const QImage& image)
{
    if (image.isNull()) {
        box->clear();
        return;
    }
    box->setPixmap(QPixmap::fromImage(image.scaled(box->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace

std::unique_ptr<IGoodsCamera> makeSystemCamera(QWidget* parent); // goodscamera_qt.cpp when built with it

void setGoodsCameraFactory(TGoodsCameraFactory factory)
{
    cameraFactory() = std::move(factory);
}

// An installed factory always wins, even when it returns null. The system camera is tried only
// when no factory is set and ORV_HAVE_MULTIMEDIA is defined. The final check replaces any null
// with TNoCamera.
std::unique_ptr<IGoodsCamera> makeGoodsCamera(QWidget* parent)
{
    std::unique_ptr<IGoodsCamera> camera;
    if (cameraFactory())
        camera = cameraFactory()(parent);
#ifdef ORV_HAVE_MULTIMEDIA
    else
        camera = makeSystemCamera(parent);
#endif
    if (!camera)
        camera = std::make_unique<TNoCamera>();
    return camera;
}

// Builds a throwaway camera with no parent just to ask available(); the temporary is destroyed
// when the call returns.
bool goodsCameraAvailable()
{
    return makeGoodsCamera(nullptr)->available();
}

// An empty or missing path, or a file that does not decode, leaves the image null, so the box is
// cleared and false is returned.
bool showPictureFile(QLabel* box, const QString& path)
{
    QImage image;
    if (!path.isEmpty() && QFile::exists(path))
        image.load(path);
    showImage(box, image);
    return !image.isNull();
}

// ---------------------------------------------------------------------------------------------

TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Spxxgl_Pic"));
    setWindowTitle(QStringLiteral("采集照片"));
    applyFormFont(this);
    Image_Pic = pictureBox(this);
    btnGet = namedButton(this, QStringLiteral("btnGet"), QStringLiteral("拍照"));
    QPushButton* btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    QPushButton* btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"));
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    bindEscClose(this);

    // The camera is made before the layout so that its viewfinder, when it has one, can be placed
    // beside the picture box.
    m_camera = makeGoodsCamera(this);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(Image_Pic, 1);
    if (QWidget* live = m_camera->viewfinder()) {
        live->setObjectName(QStringLiteral("dxCamera"));
        live->setMinimumSize(320, 240);
        pictures->addWidget(live, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto* root = new QVBoxLayout(this);
    root->addLayout(pictures, 1);
    root->addLayout(buttons);

    // An existing picture is shown and handed back even when nothing new is stored.
    m_path = pictureFolderFile(gHandOff.picFile + QStringLiteral(".jpg"));
    if (QFile::exists(m_path)) {
        gHandOff.dialogResult = m_path;
        showPictureFile(Image_Pic, m_path);
    }
    // 拍照 stays disabled unless the camera reports itself available and has been started, so
    // btnGetClick only captures from a running camera.
    btnGet->setEnabled(false);
    if (m_camera->available()) {
        m_camera->start();
        btnGet->setEnabled(true);
    }
}

// Stops the camera when the dialog goes away, if one is held.
TF_Spxxgl_Pic::~TF_Spxxgl_Pic()
{
    if (m_camera)
        m_camera->stop();
}

// A failed capture leaves any earlier photo and m_taken unchanged.
void TF_Spxxgl_Pic::btnGetClick()
{
    const QImage frame = m_camera->capture();
    if (frame.isNull()) {
        showMsg(QStringLiteral("不能拍照，请检查摄像头！"));
        return;
    }
    m_photo = frame;
    m_taken = true;
    showImage(Image_Pic, frame);
}

// Without a new photo this only accepts, so dialogResult keeps whatever the constructor left, such
// as the existing picture's path. When storing fails, the error is shown and the dialog still
// closes accepted.
void TF_Spxxgl_Pic::btnSaveClick()
{
    if (m_taken) {
        QString error;
        if (storeGoodsPhoto(m_photo, gHandOff.picFile, &error))
            gHandOff.dialogResult = m_path;
        else
            showMsg(error);
    }
    accept();
}

// ---------------------------------------------------------------------------------------------

TF_Spxxgl_Pic2::TF_Spxxgl_Pic2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Spxxgl_Pic2"));
    setWindowTitle(QStringLiteral("图片查看"));
    applyFormFont(this);
    QLabel* box = pictureBox(this);
    box->setMinimumSize(480, 360);
    QPushButton* btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    bindEscClose(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExit);
    auto* root = new QVBoxLayout(this);
    root->addWidget(box, 1);
    root->addLayout(buttons);
    resize(640, 520);
    box->resize(600, 440);
    // Unlike TF_Spxxgl_Pic, no ".jpg" is added here: picFile is taken as the whole file name. An
    // empty picFile gives an empty path, so nothing loads.
    const QString file = gHandOff.picFile.isEmpty() ? QString() : pictureFolderFile(gHandOff.picFile);
    m_loaded = showPictureFile(box, file);
}

// The warning comes before the viewer opens, and the viewer still opens, with an empty box.
int execGoodsPictureViewer(QWidget* parent)
{
    TF_Spxxgl_Pic2 viewer(parent);
    if (!viewer.hasPicture())
        showMsg(QStringLiteral("图片不存在！"));
    return execDialog(&viewer);
}
