#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// A screen to open, by class name, with the values to set on it (setter name without "set":
// {"currentUserId": 5} stands for setCurrentUserId(5)).
struct ScreenRequest
{
    QString screen;
    QVariantMap values;

    bool operator==(const ScreenRequest &other) const = default;
};

// Screens register how they are made, so code below the screen layer (the push router) can
// name a screen and have it built. Until a screen registers, requests for it make nothing.
class ScreenFactory
{
public:
    using Maker = std::function<QObject *(const QVariantMap &values)>;

    static ScreenFactory &shared();

    void registerScreen(const QString &name, Maker maker);
    void unregisterScreen(const QString &name);
    bool contains(const QString &name) const;
    // A new screen with its values set, or null when the screen has not registered.
    QObject *make(const ScreenRequest &request) const;

private:
    ScreenFactory() = default;
    QHash<QString, Maker> m_makers;
};
