#include "widgets/filedialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

FileDialogScope* g_scope = nullptr;

TFileChoice scripted(const QString& filter)
{
    ++g_scope->asked;
    g_scope->askedFilters << filter;
    if (g_scope->answers.isEmpty())
        return {};
    return g_scope->answers.takeFirst();
}

struct Pair
{
    QString caption;
    QString pattern;
};

QList<Pair> filterPairs(const QString& filter)
{
    QList<Pair> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts.at(i), parts.at(i + 1)});
    return out;
}

} // namespace

QStringList qtFilters(const QString& filter)
{
    QStringList out;
    for (const auto& p : filterPairs(filter)) {
        QString patterns = p.pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString wrapped = QLatin1Char('(') + patterns + QLatin1Char(')');
        out << (p.caption.contains(wrapped) ? p.caption : p.caption + QLatin1Char(' ') + wrapped);
    }
    return out;
}

QString filterExtension(const QString& filter, int index)
{
    const auto pairs = filterPairs(filter);
    if (index < 1 || index > pairs.size())
        return {};
    const QString first = pairs.at(index - 1).pattern.split(QLatin1Char(';')).value(0).trimmed();
    const int dot = first.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = first.mid(dot + 1);
    return ext.contains(QLatin1Char('*')) ? QString() : ext;
}

TFileChoice chooseSaveFile(QWidget* parent, const QString& filter, const QString& fileName, const QString& title)
{
    TFileChoice choice;
    if (g_scope) {
        choice = scripted(filter);
    } else {
        const QStringList filters = qtFilters(filter);
        QFileDialog dlg(parent, title.isEmpty() ? QStringLiteral("保存") : title);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(filters);
        if (!fileName.isEmpty())
            dlg.selectFile(fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return {};
        choice.accepted = true;
        choice.path = dlg.selectedFiles().constFirst();
        choice.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
        if (choice.filterIndex < 1)
            choice.filterIndex = 1;
    }
    if (!choice.accepted || choice.path.isEmpty())
        return {};
    if (QFileInfo(choice.path).suffix().isEmpty()) {
        const QString ext = filterExtension(filter, choice.filterIndex);
        if (!ext.isEmpty())
            choice.path += QLatin1Char('.') + ext;
    }
    return choice;
}

TFileChoice chooseOpenFile(QWidget* parent, const QString& filter, const QString& title)
{
    if (g_scope) {
        TFileChoice c = scripted(filter);
        return c.accepted && !c.path.isEmpty() ? c : TFileChoice();
    }
    const QStringList filters = qtFilters(filter);
    QFileDialog dlg(parent, title.isEmpty() ? QStringLiteral("打开") : title);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilters(filters);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    TFileChoice choice;
    choice.accepted = true;
    choice.path = dlg.selectedFiles().constFirst();
    choice.filterIndex = std::max(1, static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1);
    return choice;
}

FileDialogScope::FileDialogScope() : m_prev(g_scope)
{
    g_scope = this;
}

FileDialogScope::~FileDialogScope()
{
    g_scope = m_prev;
}
