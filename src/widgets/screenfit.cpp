#include "widgets/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void fitWindowToScreen(QWidget& window, int width, int height)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize room = screen->availableGeometry().size() - QSize(16, 64);
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    window.resize(width, height);
}
