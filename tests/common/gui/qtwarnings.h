#pragma once
// Collects the warnings Qt gives while it lives (a view complaining about an editor it no longer
// owns, a connection to a missing slot ...), so that a test can require that there were none.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TQtWarnings
{
public:
    TQtWarnings() : m_old(qInstallMessageHandler(&TQtWarnings::handle)) { s_current = this; }
    ~TQtWarnings()
    {
        qInstallMessageHandler(m_old);
        s_current = nullptr;
    }
    TQtWarnings(const TQtWarnings&) = delete;
    TQtWarnings& operator=(const TQtWarnings&) = delete;

    // The warnings given so far that contain part.
    QStringList matching(const QString& part) const { return m_messages.filter(part); }
    const QStringList& all() const { return m_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current && (type == QtWarningMsg || type == QtCriticalMsg))
            s_current->m_messages << message;
        if (s_current && s_current->m_old)
            s_current->m_old(type, context, message);
    }

    inline static TQtWarnings* s_current = nullptr;
    QtMessageHandler m_old = nullptr;
    QStringList m_messages;
};
