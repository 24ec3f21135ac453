#include "module/U_Erro.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "db/Query.h"
#include "forms/ToolIcons.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/ModuleApplication.h"
#include "ui/ErrorHandling.h"

namespace orbex {

namespace {

const QColor kNavy(0, 0, 128);

// The window's background picture: white, with a blue band down the left side and a thin
// frame, since the window has no border of its own.
class Fundo : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QRect band(0, 0, 145, height());
        QLinearGradient gradient(band.topLeft(), band.bottomLeft());
        gradient.setColorAt(0, QColor(0, 0, 128));
        gradient.setColorAt(1, QColor(40, 90, 170));
        p.fillRect(band, gradient);
        QFont font = p.font();
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(band.adjusted(0, 0, 0, -20), Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Orbex"));
        p.setPen(QColor(0, 0, 128));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The icon beside the message: the platform's error symbol.
class Icone : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        const int side = std::min(width(), height()) - 5;
        icon.paint(&p, QRect((width() - side) / 2, (height() - side) / 2, side, side));
    }
};

// Lines of a text with every line break as CR LF (a lone LF or CR counts as one).
QString comCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Runs one statement on a temporary query of its own, freed on every path.
void executaBloco(const char* sql)
{
    auto query = std::make_unique<db::Query>();
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->setSql({QString::fromUtf8(sql)});
    query->execSql();
}

// The text of a failure the error window shows; the silent abort has none.
bool textoDaFalha(const std::exception_ptr& falha, QString& texto)
{
    try {
        std::rethrow_exception(falha);
    } catch (const ui::SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        texto = ui::errorMessage(e);
    } catch (...) {
        texto = QStringLiteral("Erro desconhecido.");
    }
    return true;
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_image1 = new Fundo(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(0, 0, 479, 208);
    m_image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_image2 = new Icone(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setGeometry(164, 14, 53, 57);

    m_memo1 = new QPlainTextEdit(this);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setGeometry(159, 71, 305, 90);
    m_memo1->setReadOnly(true);
    m_memo1->setFrameShape(QFrame::NoFrame);
    QPalette memo = m_memo1->palette();
    memo.setColor(QPalette::Base, Qt::white);
    memo.setColor(QPalette::Text, kNavy);
    m_memo1->setPalette(memo);

    m_speedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_speedButton1->setGeometry(270, 169, 100, 25);
    m_speedButton1->setFlat(true);
    m_speedButton1->setFocusPolicy(Qt::NoFocus);
    m_speedButton1->setAutoDefault(false);
    m_speedButton1->setCursor(Qt::PointingHandCursor);
    m_speedButton1->setIcon(forms::toolIcon(forms::ToolPicture::Ok));
    QFont bold = m_speedButton1->font();
    bold.setBold(true);
    m_speedButton1->setFont(bold);
    QPalette button = m_speedButton1->palette();
    button.setColor(QPalette::ButtonText, kNavy);
    m_speedButton1->setPalette(button);
    connect(m_speedButton1, &QPushButton::clicked, this,
            ui::guarded(m_speedButton1, [this] { SpeedButton1Click(m_speedButton1); }));

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_copiar = m_popupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    m_copiar->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(m_copiar, &QAction::triggered, this,
            ui::guarded(m_copiar, [this] { Copiarinformaestcnicas1Click(m_copiar); }));
    m_fechar = m_popupMenu1->addAction(QStringLiteral("Fechar"));
    m_fechar->setObjectName(QStringLiteral("Fechar1"));
    // Enter closes the window wherever the focus is (Return and the keypad's Enter).
    m_fechar->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_fechar->setShortcutContext(Qt::WindowShortcut);
    addAction(m_fechar);
    connect(m_fechar, &QAction::triggered, this,
            ui::guarded(m_fechar, [this] { SpeedButton1Click(m_fechar); }));

    m_memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenu1->popup(m_memo1->mapToGlobal(at)); });
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject* Sender, const std::exception& E)
{
    Q_UNUSED(Sender);
    // The platform drops the silent abort before any handler; a caller that did not is
    // still not shown a message for it.
    if (dynamic_cast<const ui::SilentAbort*>(&E))
        return;
    const QString M = ui::errorMessage(E);
    if (!M.contains(QLatin1String(kMarcadorContabil), Qt::CaseSensitive)) {
        MostraMensagem(M);
        return;
    }
    // A failure on the accounting path goes on to this window once the list has been
    // reset, as any other failure does; shown on the ordinary path, so that a failure that
    // itself carries the marker cannot start the accounting path over again.
    for (const std::exception_ptr& falha : ProcessaInconsistencias()) {
        QString texto;
        if (textoDaFalha(falha, texto))
            MostraMensagem(texto);
    }
}

void TF_Erro::MostraMensagem(const QString& M)
{
    m_sMensagemTecnica = M;
    QString texto;
    try {
        texto = MensagemDoServidor(M);
    } catch (...) {
        // Without the server's wording the user still reads what happened.
        texto = M;
    }
    m_memo1->setPlainText(texto);
    // A failure raised while the window is up (from a window behind it) replaces the
    // message shown; the window is already modal.
    if (isVisible()) {
        raise();
        return;
    }
    exec();
}

QString TF_Erro::MensagemDoServidor(const QString& M) const
{
    auto query = std::make_unique<db::Query>();
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->setSql({QString::fromUtf8(kSqlMensagemErro)});
    query->paramByName(QStringLiteral("1")).setAsString(M);
    query->open();
    return query->eof() ? QString() : query->fieldByName(QStringLiteral("mensagem")).asString();
}

std::vector<std::exception_ptr> TF_Erro::ProcessaInconsistencias()
{
    std::vector<std::exception_ptr> falhas;
    try {
        executaBloco(kSqlGravaInconsistencia);
    } catch (...) {
        // Nothing was recorded: there is nothing to show or to reset.
        falhas.push_back(std::current_exception());
        return falhas;
    }
    try {
        MostraInconsistencias();
    } catch (...) {
        falhas.push_back(std::current_exception());
    }
    try {
        executaBloco(kSqlZeraInconsistencia);
    } catch (...) {
        falhas.push_back(std::current_exception());
    }
    return falhas;
}

void TF_Erro::MostraInconsistencias()
{
    // Released on every path, also when filling or showing it fails: freed once the
    // events waiting are processed, never under a handler of its own that is still running.
    struct Libera
    {
        void operator()(QObject* window) const { window->deleteLater(); }
    };
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia, Libera> window(
        new TF_ProcessarContabilizacaoInconsistencia);
    if (auto* application = module::ModuleApplication::instance())
        application->own(window.get());
    F_ProcessarContabilizacaoInconsistencia = window.get();

    db::Query* query = window->Q_Inconsistencia();
    query->close();
    query->open();
    if (!query->isEmpty())
        window->exec();
}

QString TF_Erro::informacoesTecnicas() const
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("****** Mensagem Exibida ******") + crlf + comCrLf(m_memo1->toPlainText())
           + crlf + crlf + QStringLiteral("****** Mensagem Técnica ******") + crlf
           + comCrLf(m_sMensagemTecnica) + crlf;
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    QGuiApplication::clipboard()->setText(informacoesTecnicas());
}

void TF_Erro::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: event->ignore(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Reaches here only when the shortcut of "Fechar" did not take the key.
        ui::runGuarded(m_fechar, [this] { SpeedButton1Click(m_fechar); });
        return;
    default: QDialog::keyPressEvent(event);
    }
}

} // namespace orbex
