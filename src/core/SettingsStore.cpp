// The user's preferences, loaded once, written back at every change, and the API key behind them.
#include "core/SettingsStore.h"

#include <QPointer>
#include <QUrl>
#include <cstdio>

#include "core/KeyRequirement.h"
#include "platform/Autostart.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"

namespace quillet {

namespace {
SettingsStore* g_shared = nullptr;
// Keeps the interface language in step with the installed store's.
QMetaObject::Connection g_languageFollower;

const QString kModel = QStringLiteral("model");
const QString kLanguage = QStringLiteral("language");
const QString kMinWordCount = QStringLiteral("minWordCount");
const QString kBlocklist = QStringLiteral("blocklist");
const QString kCustomActions = QStringLiteral("customActions");
const QString kLaunchAtLogin = QStringLiteral("launchAtLogin");
const QString kApiBaseURL = QStringLiteral("apiBaseURL");
const QString kGlobalShortcut = QStringLiteral("globalShortcut");
const QString kPlainHttpKeyServers = QStringLiteral("plainHttpKeyServers");

QString withoutTrailingSlashes(const QString& typed) {
    QString text = typed.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

}  // namespace

const QStringList SettingsStore::defaultBlocklist = {
    QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("1password"),
    QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("org.gnome.Terminal"),
    QStringLiteral("org.kde.konsole")};

SettingsStore::SettingsStore(Defaults& defaults, SecretStore& secrets, Autostart& autostart, SystemLog& log,
                             Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_autostart(autostart),
      m_log(log),
      m_scheduler(scheduler),
      m_keychain(secrets, scheduler) {
    m_model = m_defaults.string(kModel).value_or(defaultModel);
    m_language = AppLanguages::fromRawValue(m_defaults.string(kLanguage).value_or(QString()))
                     .value_or(AppLanguage::en);
    const qint64 words = m_defaults.integer(kMinWordCount).value_or(0);
    m_minWordCount = words > 0 ? words : defaultMinWordCount;
    m_blocklist = m_defaults.stringList(kBlocklist).value_or(defaultBlocklist);
    m_launchAtLogin = m_defaults.boolean(kLaunchAtLogin).value_or(false);
    m_apiBaseURL = defaultApiBaseURL;
    if (const std::optional<QString> stored = m_defaults.string(kApiBaseURL); stored && !stored->isEmpty()) {
        // Edited by hand into something no request could use: every request would fail as if offline.
        if (const std::optional<QString> url = apiBaseURLFrom(*stored)) {
            m_apiBaseURL = *url;
        } else if (addressFault(*stored) == AddressFault::credentials) {
            // A token in the address would go with every request, beside the key or instead of it:
            // the server the user chose is kept, what names the user is never sent.
            m_storedCredentials = true;
            m_apiBaseURL = apiBaseURLFrom(QUrl(stored->trimmed()).toString(QUrl::RemoveUserInfo))
                               .value_or(defaultApiBaseURL);
            m_log.write(QStringLiteral("Quillet: apiBaseURL holds a user name or password, which are not "
                                       "sent; using ") +
                        m_apiBaseURL);
        } else {
            m_log.write(QStringLiteral("Quillet: apiBaseURL is not an http or https address; using ") +
                        defaultApiBaseURL);
        }
    }
    m_globalShortcut = m_defaults.string(kGlobalShortcut).value_or(defaultGlobalShortcut);
    // Read as written, also where the file's syntax splits it (an unquoted JSON text with commas).
    CustomActions::Stored actions = CustomActions::fromStored(m_defaults.text(kCustomActions));
    m_customActions = std::move(actions.actions);
    m_keptActions = std::move(actions.kept);
    if (actions.overLimit > 0)
        m_log.write(QStringLiteral("Quillet: customActions holds more than %1 actions; the first %1 are "
                                   "used, the other %2 are kept in the file unused")
                        .arg(CustomActions::maxActions)
                        .arg(actions.overLimit));
    m_plainHttpKeyServers = m_defaults.stringList(kPlainHttpKeyServers).value_or(QStringList());
    m_presenceSlot = ServerKeys::slotOf(m_apiBaseURL);
    refreshKeyPresence();
}

SettingsStore::~SettingsStore() {
    for (const std::optional<TimerId>& timer : {m_presenceGrace, m_presenceRetry})
        if (timer)
            m_scheduler.cancel(*timer);
    if (g_shared == this)
        install(nullptr);
}

SettingsStore& SettingsStore::shared() {
    if (!g_shared) {
        std::fputs("Quillet: settings used before they were set up\n", stderr);
        std::abort();
    }
    return *g_shared;
}

SettingsStore* SettingsStore::sharedIfInstalled() {
    return g_shared;
}

void SettingsStore::install(SettingsStore* store) {
    QObject::disconnect(g_languageFollower);
    g_shared = store;
    L10n::setCurrent(store ? store->language() : AppLanguage::en);
    if (store)
        g_languageFollower = QObject::connect(store, &SettingsStore::languageChanged, store,
                                              [store] { L10n::setCurrent(store->language()); });
}

QString SettingsStore::location() const {
    return m_defaults.location();
}

void SettingsStore::store(const QString& key, std::function<bool()> write) {
    const bool wasSaved = saved();
    if (write()) {
        m_unsaved.remove(key);
        // The preferences take changes again: the ones they missed go in now.
        for (auto it = m_unsaved.begin(); it != m_unsaved.end();)
            it = it.value()() ? m_unsaved.erase(it) : std::next(it);
    } else {
        m_unsaved.insert(key, std::move(write));
    }
    if (wasSaved != saved())
        Q_EMIT savedChanged();
}

bool SettingsStore::setModel(const QString& value) {
    const QString name = value.trimmed();
    if (name.isEmpty())
        return false;
    m_model = name;
    store(kModel, [this, name] { return m_defaults.setString(kModel, name); });
    Q_EMIT changed();
    return true;
}

void SettingsStore::setLanguage(AppLanguage value) {
    m_language = value;
    store(kLanguage,
          [this, raw = AppLanguages::rawValue(value)] { return m_defaults.setString(kLanguage, raw); });
    // Before changed(), so that whatever redraws on it already speaks the new language.
    Q_EMIT languageChanged();
    Q_EMIT changed();
}

void SettingsStore::setMinWordCount(qint64 value) {
    m_minWordCount = value;
    store(kMinWordCount, [this, value] { return m_defaults.setInteger(kMinWordCount, value); });
    Q_EMIT changed();
}

void SettingsStore::setBlocklist(const QStringList& value) {
    m_blocklist = value;
    store(kBlocklist, [this, value] { return m_defaults.setStringList(kBlocklist, value); });
    Q_EMIT changed();
}

bool SettingsStore::addToBlocklist(const QString& typed) {
    const QString id = blocklistEntryFrom(typed);
    if (id.isEmpty() || m_blocklist.contains(id, Qt::CaseSensitive))
        return false;
    setBlocklist(m_blocklist + QStringList{id});
    return true;
}

void SettingsStore::removeFromBlocklist(const QString& appId) {
    QStringList list = m_blocklist;
    list.removeAll(appId);
    setBlocklist(list);
}

QString SettingsStore::blocklistEntryFrom(const QString& typed) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && blank(typed[begin]))
        ++begin;
    while (end > begin && blank(typed[end - 1]))
        --end;
    return typed.mid(begin, end - begin);
}

void SettingsStore::setCustomActions(const QList<CustomAction>& value) {
    m_customActions = value;
    // What could not be read goes back as it was, after the actions.
    store(kCustomActions, [this, text = CustomActions::toStored(value, m_keptActions)] {
        return m_defaults.setString(kCustomActions, text);
    });
    Q_EMIT changed();
}

void SettingsStore::setLaunchAtLogin(bool value) {
    m_launchAtLogin = value;
    store(kLaunchAtLogin, [this, value] { return m_defaults.setBoolean(kLaunchAtLogin, value); });
    Q_EMIT changed();
    applyLaunchAtLogin();
}

bool SettingsStore::setApiBaseURL(const QString& value) {
    const std::optional<QString> url = apiBaseURLFrom(value);
    if (!url)
        return false;
    m_apiBaseURL = *url;
    m_storedCredentials = false;
    store(kApiBaseURL, [this, url = *url] { return m_defaults.setString(kApiBaseURL, url); });
    followServer();
    Q_EMIT changed();
    return true;
}

void SettingsStore::followServer() {
    const QString slot = ServerKeys::slotOf(m_apiBaseURL);
    if (slot == m_presenceSlot)
        return;
    // What was learned of this server's key before is shown at once, and asked again.
    m_presenceSlot = slot;
    ++m_presenceProbe;
    const bool had = hasAPIKey();
    m_keyPresence = m_knownPresence.value(slot, KeyPresence::unknown);
    if (had != hasAPIKey())
        Q_EMIT keyPresenceChanged();
    refreshKeyPresence();
}

bool SettingsStore::keyMissing() const {
    return m_keyPresence == KeyPresence::none && KeyRequirement::isRequired(m_apiBaseURL);
}

bool SettingsStore::plainHttpKeyAllowed(const QString& baseURL) const {
    return m_plainHttpKeyServers.contains(ServerKeys::slotOf(baseURL));
}

void SettingsStore::setPlainHttpKeyAllowed(bool allowed) {
    const QString slot = ServerKeys::slotOf(m_apiBaseURL);
    m_plainHttpKeyServers.removeAll(slot);
    if (allowed)
        m_plainHttpKeyServers << slot;
    store(kPlainHttpKeyServers, [this, servers = m_plainHttpKeyServers] {
        return m_defaults.setStringList(kPlainHttpKeyServers, servers);
    });
    Q_EMIT changed();
}

SettingsStore::AddressFault SettingsStore::addressFault(const QString& typed) {
    const QUrl url(withoutTrailingSlashes(typed), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return AddressFault::notHttp;
    // "https://user:token@host", and also "https://@host" or "https://:@host", which say nothing
    // yet are no address a person meant.
    if (!url.userInfo().isEmpty() || url.authority().contains(u'@'))
        return AddressFault::credentials;
    return AddressFault::none;
}

std::optional<QString> SettingsStore::apiBaseURLFrom(const QString& typed) {
    if (addressFault(typed) != AddressFault::none)
        return std::nullopt;
    return withoutTrailingSlashes(typed);
}

void SettingsStore::setGlobalShortcut(const QString& value) {
    m_globalShortcut = value;
    store(kGlobalShortcut, [this, value] { return m_defaults.setString(kGlobalShortcut, value); });
    Q_EMIT changed();
}

void SettingsStore::refreshKeyPresence() {
    const quint64 probe = ++m_presenceProbe;
    // Nothing waits more than a second for the first answer; a slow keyring's answer still counts
    // when it comes.
    if (m_keyPresence == KeyPresence::unknown && !m_presenceGrace) {
        m_presenceGrace = m_scheduler.after(KeychainManager::answerTimeout, [this] {
            m_presenceGrace.reset();
            if (m_keyPresence == KeyPresence::unknown)
                setKeyPresence(KeyPresence::unreachable);
        });
    }
    m_keychain.loadAPIKey(
        m_presenceSlot, KeychainManager::Access::quiet,
        [this, probe](const KeychainManager::Lookup& lookup) {
            // A later question's answer is the one that counts.
            if (probe != m_presenceProbe)
                return;
            learnKeyPresence(lookup);
            settleKeyPresence();
        },
        keyPresenceTimeout);
}

void SettingsStore::learnKeyPresence(const KeychainManager::Lookup& lookup) {
    if (lookup.state != KeychainManager::Lookup::State::unavailable) {
        setKeyPresence(lookup.keyStored() ? KeyPresence::stored : KeyPresence::none);
        return;
    }
    // A keyring that does not answer changes nothing known; it is asked again a little later, so one
    // restarted by the desktop is found again.
    if (!m_presenceRetry) {
        m_presenceRetry = m_scheduler.after(keyPresenceRetry, [this] {
            m_presenceRetry.reset();
            refreshKeyPresence();
        });
    }
    if (m_keyPresence == KeyPresence::unknown)
        setKeyPresence(KeyPresence::unreachable);
}

void SettingsStore::setKeyPresence(KeyPresence presence) {
    const bool wasKnown = keyPresenceKnown();
    const bool had = hasAPIKey();
    m_keyPresence = presence;
    if (presence == KeyPresence::stored || presence == KeyPresence::none)
        m_knownPresence.insert(m_presenceSlot, presence);
    if (presence != KeyPresence::unreachable && m_presenceGrace) {
        m_scheduler.cancel(*m_presenceGrace);
        m_presenceGrace.reset();
    }
    if (!wasKnown) {
        const QList<std::function<void()>> waiting = std::exchange(m_whenPresenceKnown, {});
        for (const auto& fn : waiting)
            fn();
    }
    if (presence == KeyPresence::stored || presence == KeyPresence::none)
        settleKeyPresence();
    if (had != hasAPIKey()) {
        Q_EMIT keyPresenceChanged();
        Q_EMIT changed();
    }
}

void SettingsStore::settleKeyPresence() {
    if (m_presenceSettled)
        return;
    m_presenceSettled = true;
    const QList<std::function<void()>> waiting = std::exchange(m_whenPresenceSettled, {});
    for (const auto& fn : waiting)
        fn();
}

void SettingsStore::whenKeyPresenceKnown(std::function<void()> fn) {
    if (keyPresenceKnown())
        fn();
    else
        m_whenPresenceKnown << std::move(fn);
}

void SettingsStore::whenKeyPresenceSettled(std::function<void()> fn) {
    if (m_presenceSettled)
        fn();
    else
        m_whenPresenceSettled << std::move(fn);
}

void SettingsStore::readAPIKey(const QString& baseURL, KeychainManager::Access access,
                               std::function<void(KeychainManager::Lookup)> done) {
    const QString slot = ServerKeys::slotOf(baseURL);
    const QPair<QString, int> reading(slot, int(access));
    QList<std::function<void(KeychainManager::Lookup)>>& readers = m_keyReaders[reading];
    readers << std::move(done);
    if (readers.size() > 1)
        return;  // joins the read under way
    m_keychain.loadAPIKey(slot, access, [this, slot, reading](const KeychainManager::Lookup& lookup) {
        // An answer is fresher than any presence question still on its way; a read that timed out
        // tells nothing.
        if (slot == m_presenceSlot) {
            if (lookup.state != KeychainManager::Lookup::State::unavailable)
                ++m_presenceProbe;
            learnKeyPresence(lookup);
        }
        const QList<std::function<void(KeychainManager::Lookup)>> waiting = m_keyReaders.take(reading);
        for (const auto& give : waiting)
            give(lookup);
    });
}

void SettingsStore::readAPIKey(KeychainManager::Access access, std::function<void(QString)> done) {
    readAPIKey(m_apiBaseURL, access, [done = std::move(done)](const KeychainManager::Lookup& lookup) {
        done(lookup.state == KeychainManager::Lookup::State::found ? lookup.key : QString());
    });
}

KeySource SettingsStore::apiKeySource(const QString& baseURL) {
    // The requests that ask together (both of one click, or of one "Try again") share one read, and
    // so at most one prompt; a later ask is a later request of the user and reads again.
    struct Shared {
        std::optional<KeyAnswer> answer;
        bool asking = false;
        QList<std::function<void(KeyAnswer)>> waiting;
    };
    auto shared = std::make_shared<Shared>();
    QPointer<SettingsStore> self(this);
    return [self, shared, baseURL](std::function<void(KeyAnswer)> give) {
        if (shared->answer) {
            give(*shared->answer);
            return;
        }
        shared->waiting << std::move(give);
        if (shared->asking)
            return;
        shared->asking = true;
        auto answer = [self, shared](const KeyAnswer& key) {
            shared->asking = false;
            shared->answer = key;
            if (self)
                self->m_scheduler.post([shared] { shared->answer.reset(); });
            const QList<std::function<void(KeyAnswer)>> waiting = std::exchange(shared->waiting, {});
            for (const auto& fn : waiting)
                fn(key);
        };
        if (!self) {
            answer(KeyAnswer{KeyAnswer::State::unavailable, {}, false, false});
            return;
        }
        self->readAPIKey(baseURL, KeychainManager::Access::mayPrompt,
                         [self, baseURL, answer](const KeychainManager::Lookup& lookup) {
                             using State = KeychainManager::Lookup::State;
                             KeyAnswer key;
                             key.plainHttpAllowed = self && self->plainHttpKeyAllowed(baseURL);
                             switch (lookup.state) {
                                 case State::found:
                                     key = KeyAnswer::of(lookup.key, key.plainHttpAllowed);
                                     break;
                                 case State::absent:
                                     key.state = KeyAnswer::State::none;
                                     break;
                                 case State::locked:
                                     key.state = KeyAnswer::State::locked;
                                     break;
                                 case State::unavailable:
                                     key.state = KeyAnswer::State::unavailable;
                                     key.expected =
                                         self && self->m_knownPresence.value(ServerKeys::slotOf(baseURL)) ==
                                                     KeyPresence::stored;
                                     break;
                             }
                             answer(key);
                         });
    };
}

void SettingsStore::setApiKey(const QString& baseURL, const QString& key,
                              std::function<void(SecretStore::Status)> done) {
    const QString slot = ServerKeys::slotOf(baseURL);
    auto finished = [this, slot, stored = !key.isEmpty(),
                     done = std::move(done)](SecretStore::Status status) {
        if (slot == m_presenceSlot && status == SecretStore::Status::ok && stored) {
            ++m_presenceProbe;
            setKeyPresence(KeyPresence::stored);
        } else if (slot == m_presenceSlot) {
            // After a deletion a legacy key may still be there; after a failure nothing changed.
            refreshKeyPresence();
        } else {
            m_knownPresence.remove(slot);
        }
        Q_EMIT changed();
        if (done)
            done(status);
    };
    if (!key.isEmpty())
        m_keychain.saveAPIKey(slot, key, std::move(finished));
    else
        m_keychain.deleteAPIKey(slot, std::move(finished));
}

void SettingsStore::applyLaunchAtLogin() {
    const std::optional<QString> error =
        m_launchAtLogin ? m_autostart.registerItem() : m_autostart.unregisterItem();
    if (error)
        m_log.write(QStringLiteral("Quillet: launch at login greška: ") + *error);
}

}  // namespace quillet
