// The system camera through Qt Multimedia (built when the library is there, see CMakeLists.txt).
#ifdef ORV_HAVE_MULTIMEDIA
#include "basicdata/goodspicturedialogs.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// The first camera of the machine; the frame shown last is the photo.
class TQtCamera : public IGoodsCamera
{
public:
    explicit TQtCamera(QWidget* parent)
    {
        const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
        if (devices.isEmpty())
            return;
        m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
        m_session.setCamera(m_camera.get());
        if (parent) {
            m_view = new QVideoWidget(parent);
            m_session.setVideoOutput(m_view);
        }
    }
    bool available() const override { return m_camera != nullptr; }
    void start() override
    {
        if (m_camera)
            m_camera->start();
    }
    void stop() override
    {
        if (m_camera)
            m_camera->stop();
    }
    QImage capture() override
    {
        if (!m_camera || !m_camera->isActive() || !m_view)
            return QImage();
        return m_view->videoSink()->videoFrame().toImage();
    }
    QWidget* viewfinder() override { return m_view; }

private:
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QVideoWidget* m_view = nullptr; // owned by the dialog
};

} // namespace

std::unique_ptr<IGoodsCamera> makeSystemCamera(QWidget* parent)
{
    return std::make_unique<TQtCamera>(parent);
}
#endif
