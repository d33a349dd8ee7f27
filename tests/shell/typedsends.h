#pragma once

// How a screen of the client sends what the member typed, and how a test types and sends as the
// member does: read from the parts a screen is made of, so a form added later is covered without a
// new line.

#include "../marketplace/markettesting.h"
#include "feed/commentpanel.h"
#include "feed/commentviewcontroller.h"
#include "feed/itemviewcontroller.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "forums/forumcomposerviewcontroller.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "messages/chatviewcontroller.h"
#include "photos/createalbumviewcontroller.h"
#include "photos/photoviewercontroller.h"
#include "platform/ui/drafts.h"
#include "shell/optionformviewcontroller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace formsending {

// What a text field or text area holds; empty for any other widget.
inline QString textIn(const QWidget *field)
{
    if (auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    return {};
}

// How a screen sends: the site's method, and the press that sends what was typed.
struct Send
{
    QString method;
    std::function<void()> press;
    // Fills what a plain typing cannot (the choices a listing needs); empty when typing is enough.
    std::function<void()> choose = {};
    // Opens the part the member types into (the photo viewer's comment panel), when it is closed.
    std::function<void()> open = {};
};

inline bool isTextInput(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
        return false;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

// The send of `screen`, read from the parts it is made of; nothing when it sends nothing typed.
inline std::optional<Send> sendOf(ViewController *screen)
{
    if (auto *listing = qobject_cast<CreateListtingViewController *>(screen)) {
        QPointer<CreateListtingViewController> form(listing);
        return Send{QStringLiteral("accountapi.addListing"), [form] { form->doneButtonPressed(); },
                    [form] { markettesting::chooseListingNeeds(form); }};
    }
    if (auto *form = qobject_cast<OptionFormViewController *>(screen)) {
        QPointer<OptionFormViewController> guard(form);
        return Send{QStringLiteral("accountapi.postEvent"), [guard] { guard->doneButtonPressed(); }, {}};
    }
    if (auto *composer = qobject_cast<ForumComposerViewController *>(screen)) {
        QPointer<ForumComposerViewController> guard(composer);
        const bool thread = composer->metaObject()->className() == QByteArray("NewThreadViewController");
        return Send{thread ? QStringLiteral("accountapi.addThread") : QStringLiteral("accountapi.addPost"),
                    [guard] { QTest::mouseClick(guard->sendButton(), Qt::LeftButton); },
                    {}};
    }
    if (auto *status = qobject_cast<StatusViewController *>(screen)) {
        QPointer<StatusViewController> guard(status);
        return Send{QStringLiteral("accountapi.updateStatus"), [guard] { guard->doneButtonPressed(); }, {}};
    }
    if (auto *share = qobject_cast<ShareViewController *>(screen)) {
        QPointer<ShareViewController> guard(share);
        return Send{QStringLiteral("accountapi.postShare"), [guard] { guard->doneButtonPressed(); },
                    [guard] {
                        if (ShareStatusViewController *wall = guard->wallPage())
                            QTest::mouseClick(wall->yourWallButton(), Qt::LeftButton);
                    }};
    }
    if (auto *album = qobject_cast<CreateAlbumViewController *>(screen)) {
        QPointer<CreateAlbumViewController> guard(album);
        return Send{QStringLiteral("accountapi.addAlbum"), [guard] { guard->addButtonPressed(); }, {}};
    }
    if (auto *comments = qobject_cast<CommentViewController *>(screen)) {
        QPointer<CommentViewController> guard(comments);
        return Send{QStringLiteral("accountapi.comment"),
                    [guard] { QTest::keyClick(guard->commentTextField(), Qt::Key_Return); },
                    {}};
    }
    if (auto *panel = screen->findChild<CommentPanel *>()) {
        QPointer<CommentPanel> guard(panel);
        return Send{QStringLiteral("accountapi.comment"),
                    [guard] { QTest::keyClick(guard->commentTextField(), Qt::Key_Return); },
                    {}};
    }
    if (auto *viewer = qobject_cast<PhotoViewerController *>(screen)) {
        QPointer<PhotoViewerController> guard(viewer);
        return Send{QStringLiteral("accountapi.comment"),
                    [guard] { guard->sendButtonPressed(); },
                    {},
                    [guard] {
                        if (!guard->commentView())
                            guard->commentLabelTapped();
                    }};
    }
    // A live chat's message goes over the chat connection, which the test client has not.
    if (auto *chat = qobject_cast<ChatViewController *>(screen); chat && chat->isMailMode()) {
        QPointer<ChatViewController> guard(chat);
        return Send{QStringLiteral("accountapi.sendEmail"), [guard] { guard->sendButtonPressed(); }, {}};
    }
    return std::nullopt;
}

// Whether `screen` is one of the kinds that send what the member typed (those sendOf() knows),
// before it is shown.
inline bool sendsTyped(const QObject *screen)
{
    return qobject_cast<const OptionFormViewController *>(screen) ||
        qobject_cast<const ForumComposerViewController *>(screen) ||
        qobject_cast<const StatusViewController *>(screen) || qobject_cast<const ShareViewController *>(screen) ||
        qobject_cast<const CreateAlbumViewController *>(screen) ||
        qobject_cast<const CommentViewController *>(screen) || qobject_cast<const ItemViewController *>(screen) ||
        qobject_cast<const ChatViewController *>(screen) || qobject_cast<const PhotoViewerController *>(screen);
}

// A field shown in `scope` that holds `text`, as the member's own text; null if none.
inline QWidget *fieldWithTyped(QWidget *scope, const QString &text)
{
    for (QWidget *field : scope->findChildren<QWidget *>()) {
        if (isTextInput(field) && field->isVisible() && textIn(field).contains(text) && Drafts::typedInto(field))
            return field;
    }
    return nullptr;
}

// Types a line as a member does: keys for ASCII, the input method's commit for what keys cannot
// type (accents, symbols).
inline void typeLine(QWidget *field, const QString &line)
{
    qsizetype from = 0;
    while (from < line.size()) {
        const bool ascii = line.at(from).unicode() < 128;
        qsizetype to = from;
        while (to < line.size() && (line.at(to).unicode() < 128) == ascii)
            ++to;
        const QString run = line.mid(from, to - from);
        if (ascii) {
            QTest::keyClicks(field, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(field, &commit);
        }
        from = to;
    }
}

// Types `text` into every text field of `screen` the member can type into; the fields typed into.
// A text area takes each line break as Shift+Return (Return alone sends a conversation's message);
// a one-line field takes it as a blank.
inline QList<QPointer<QWidget>> typeInto(ViewController *screen, const QString &text)
{
    QList<QPointer<QWidget>> typed;
    for (QWidget *widget : screen->findChildren<QWidget *>()) {
        if (!isTextInput(widget) || !widget->isVisible() || !widget->isEnabled())
            continue;
        widget->setFocus();
        const bool lines = qobject_cast<QPlainTextEdit *>(widget);
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0 && lines)
                QTest::keyClick(widget, Qt::Key_Return, Qt::ShiftModifier);
            else if (i > 0)
                QTest::keyClick(widget, Qt::Key_Space);
            typeLine(widget, parts.at(i));
        }
        if (Drafts::typedInto(widget))
            typed.append(widget);
    }
    return typed;
}

}
