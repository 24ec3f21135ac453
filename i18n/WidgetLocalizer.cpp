/*
 * Installs one optional compiled catalogue into the application and removes it on destruction. The
 * new translator is loaded completely before the installed one is touched, so a missing or
 * unreadable file leaves the earlier catalogue and path in place.
 */
#include "i18n/WidgetLocalizer.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTranslator>

namespace orbex::i18n {

WidgetLocalizer::WidgetLocalizer() = default;

WidgetLocalizer::~WidgetLocalizer()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

bool WidgetLocalizer::load(const QString& directory)
{
    const QString dir = directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
    const QString path = QDir(dir).filePath(QString::fromLatin1(kFileName));
    if (!QFileInfo(path).isFile())
        return false;

    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path)) {
        throw std::runtime_error(
            QStringLiteral("Não foi possível carregar o arquivo de tradução \"%1\".")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    }
    // The application does not own its translators, so the old one is taken out before the
    // assignment below deletes it.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    m_filePath = path;
    // Qt queues LanguageChange for the windows; delivering it here retranslates them before load()
    // returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return true;
}

} // namespace orbex::i18n
