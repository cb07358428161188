#pragma once
// Goods pictures in the windows: the picture dialog TF_Spxxgl_Pic ("采集照片": takes a photo with
// the camera and stores it as picture/<name>.jpg) and the viewer TF_Spxxgl_Pic2 ("图片查看").
// The camera sits behind a small interface so that a machine without one, and the tests, use
// another source.
#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

class IGoodsCamera
{
public:
    virtual ~IGoodsCamera() = default;
    // False on a machine without a camera device.
    virtual bool available() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // One frame; a null image when the capture failed.
    virtual QImage capture() = 0;
    // The live picture while the camera runs (nullptr: none).
    virtual QWidget* viewfinder() { return nullptr; }
};

using TGoodsCameraFactory = std::function<std::unique_ptr<IGoodsCamera>(QWidget* parent)>;
// The camera the picture dialog uses; tests install a fake. The default is the system camera
// through Qt Multimedia when the program is built with it, else none.
void setGoodsCameraFactory(TGoodsCameraFactory factory);
std::unique_ptr<IGoodsCamera> makeGoodsCamera(QWidget* parent);
// Whether a camera can be used at all ("拍照(&X)" of the goods dialogs asks first).
bool goodsCameraAvailable();

// Reads gHandOff.picFile (the picture's base name) and leaves in gHandOff.dialogResult the path
// of the picture found or stored.
class TF_Spxxgl_Pic : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic(QWidget* parent = nullptr);
    ~TF_Spxxgl_Pic() override;
    void btnGetClick();
    void btnSaveClick();

private:
    QString m_path;
    QImage m_photo;
    bool m_taken = false;
    std::unique_ptr<IGoodsCamera> m_camera;
    QLabel* Image_Pic;
    QPushButton* btnGet;
};

// Shows picture/<gHandOff.picFile>, or says "图片不存在！".
class TF_Spxxgl_Pic2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic2(QWidget* parent = nullptr);
    bool hasPicture() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// Opens the viewer on gHandOff.picFile (the whole file name, ".jpg" included).
int execGoodsPictureViewer(QWidget* parent);
// Shows an image file scaled into a picture box (cleared when the file cannot be read).
bool showPictureFile(QLabel* box, const QString& path);
