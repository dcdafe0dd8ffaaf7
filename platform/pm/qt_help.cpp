// The help window on Qt: a top-level window with the panel's text, links
// between panels, Back, Index and Close.
#include "platform/pm/help.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace platform::pm {
namespace {

// Keeps one window that is built on first use and then reused, with a stack of pages whose last
// entry is the one on screen. A page from show is pushed and then presented, while Back pops and
// presents what is left. Clicks on panel links and on Index change nothing here: they go out
// through the callbacks, and a new page appears when show is called again.
class QtHelpViewer final : public HelpViewer {
  public:
    ~QtHelpViewer() override {
        // Without the application there is nothing left to delete safely.
        if (window_ && QCoreApplication::instance()) delete window_;
    }

    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }

    // Returns false before touching any widget when the running application is not a QApplication,
    // since widgets cannot be created without one.
    bool show(const HelpPage& page) override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
        ensureWindow();
        history_.push_back(page);
        present(page);
        return true;
    }

    // Hides the window but keeps it for the next show. Clearing the history makes that show start
    // with Back disabled.
    void close() override {
        if (window_) window_->hide();
        history_.clear();
    }

  private:
    void ensureWindow() {
        if (window_) return;
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setObjectName("VeltrixHelpWindow");
        window_->resize(560, 440);
        browser_ = new QTextBrowser(window_);
        // With links not opened by the browser itself, a click only emits anchorClicked, and the
        // handler below decides.
        browser_->setOpenLinks(false);
        browser_->setOpenExternalLinks(false);
        back_ = new QPushButton("&Back", window_);
        auto* index = new QPushButton("&Index", window_);
        auto* closeButton = new QPushButton("&Close", window_);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back_);
        buttons->addWidget(index);
        buttons->addStretch(1);
        buttons->addWidget(closeButton);
        auto* layout = new QVBoxLayout(window_);
        layout->addWidget(browser_, 1);
        layout->addLayout(buttons);

        QObject::connect(browser_, &QTextBrowser::anchorClicked, window_, [this](const QUrl& url) {
            const QString s = url.toString();
            if (!s.startsWith("panel:")) return; // the library links only to its own panels
            bool ok = false;
            // "panel:42" gives 42; "panel:abc" fails the conversion and "panel:70000" is above
            // 0xFFFF, so both are ignored.
            const uint id = s.mid(6).toUInt(&ok);
            if (ok && id <= 0xFFFF && callbacks_.openPanel)
                callbacks_.openPanel(static_cast<USHORT>(id));
        });
        QObject::connect(back_, &QPushButton::clicked, window_, [this] { goBack(); });
        QObject::connect(index, &QPushButton::clicked, window_, [this] {
            if (callbacks_.openIndex) callbacks_.openIndex();
        });
        QObject::connect(closeButton, &QPushButton::clicked, window_, [this] { close(); });
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        QObject::connect(escape, &QShortcut::activated, window_, [this] { close(); });
    }

    // Push or pop the history first: Back is enabled from its size, counting this page.
    void present(const HelpPage& page) {
        window_->setWindowTitle(QString::fromUtf8(page.windowTitle.c_str()));
        browser_->setHtml(QString::fromUtf8(page.html.c_str()));
        back_->setEnabled(history_.size() > 1);
        window_->show();
        window_->raise();
        window_->activateWindow();
    }

    void goBack() {
        if (history_.size() < 2) return;
        history_.pop_back();
        present(history_.back());
    }

    Callbacks callbacks_;
    // Turns null if the widget is destroyed elsewhere, so ensureWindow builds it and its children
    // again.
    QPointer<QWidget> window_;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    std::vector<HelpPage> history_;
};

} // namespace

std::unique_ptr<HelpViewer> makeQtHelpViewer() {
    return std::make_unique<QtHelpViewer>();
}

} // namespace platform::pm
