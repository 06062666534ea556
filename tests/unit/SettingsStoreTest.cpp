// The preferences: loading, defaults, validation, every write, and the key's presence.
#include <QSignalSpy>

#include "CoreTestSupport.h"

using namespace quillet;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

class SettingsStoreTest : public test::StoreTest {
protected:
    /// The key as a request would get it; the fake keyring answers at once.
    static QString keyOf(SettingsStore& store) {
        std::optional<QString> key;
        store.readAPIKey(KeychainManager::Access::mayPrompt, [&](const QString& k) { key = k; });
        EXPECT_TRUE(key.has_value());
        return key.value_or("<no answer>");
    }
    void plant(const QString& service, const QByteArray& key) {
        secrets.items[KeychainManager::itemFor({}, service)] = key;
    }
};

TEST_F(SettingsStoreTest, LoadingAnEmptyDatabaseWritesNothingAndFindsNoKey) {
    auto store = load();
    EXPECT_EQ(keyOf(*store), "");
    EXPECT_FALSE(store->hasAPIKey());
    EXPECT_TRUE(store->keyMissing());
    EXPECT_EQ(defaults.writes, 0) << "loading writes nothing";
    EXPECT_TRUE(autostart.calls.isEmpty()) << "loading leaves the login item alone";
}

// A stored value of the wrong type, or out of range, counts as absent; a stored empty one is kept.
TEST_F(SettingsStoreTest, StoredValuesAreTakenOnlyWhenTheyMakeSense) {
    const auto loaded = [this](const QString& key) -> QVariant {
        const auto store = load();
        if (key == "language")
            return store->language() == AppLanguage::sr ? "sr" : "en";
        if (key == "minWordCount")
            return store->minWordCount();
        if (key == "model")
            return store->model();
        if (key == "blocklist")
            return store->blocklist();
        return store->launchAtLogin();
    };
    const std::tuple<const char*, QVariant, QVariant> cases[] = {
        {"language", "sr", "sr"},
        {"language", "SR", "en"},
        {"language", "sr-RS", "en"},
        {"minWordCount", qint64(1), 1},
        {"minWordCount", qint64(0), 3},
        {"minWordCount", qint64(-5), 3},
        {"minWordCount", "seven", 3},
        {"model", QString(), QString()},
        {"model", qint64(4), "gpt-4o-mini"},
        {"blocklist", QStringList(), QStringList()},
        {"blocklist", qint64(5), SettingsStore::defaultBlocklist},
        {"launchAtLogin", "yes", false},
    };
    for (const auto& [key, stored, expected] : cases) {
        defaults.values = {{key, stored}};
        EXPECT_EQ(loaded(key), expected) << key << " " << stored.toString().toStdString();
    }
}

TEST_F(SettingsStoreTest, ServerAddressIsAnHttpAddressOrTheDefault) {
    defaults.values["apiBaseURL"] = QString();
    EXPECT_EQ(load()->apiBaseURL(), "https://api.openai.com");
    defaults.values["apiBaseURL"] = QStringLiteral("http://127.0.0.1:8080/");
    auto store = load();
    EXPECT_EQ(store->apiBaseURL(), "http://127.0.0.1:8080");
    EXPECT_TRUE(log.lines.isEmpty());

    // Hand-edited into something no request could reach: the default, and one line saying so.
    for (const char* stored : {"localhost:11434", "htps://api.openai.com", "file:///etc", "https://",
                               "http://exa mple.com", "https://api.openai.com/?key=1"}) {
        log.lines.clear();
        defaults.values["apiBaseURL"] = QString::fromLatin1(stored);
        EXPECT_EQ(load()->apiBaseURL(), "https://api.openai.com") << stored;
        EXPECT_THAT(log.lines, ElementsAre("Quillet: apiBaseURL is not an http or https address; using "
                                           "https://api.openai.com"));
    }

    // Refused when set, too: nothing stored, nothing announced.
    QSignalSpy spy(store.get(), &SettingsStore::changed);
    const int writes = defaults.writes;
    EXPECT_FALSE(store->setApiBaseURL(QString()));
    EXPECT_FALSE(store->setApiBaseURL(QStringLiteral("ftp://files.example")));
    EXPECT_EQ(store->apiBaseURL(), "http://127.0.0.1:8080");
    EXPECT_EQ(defaults.writes, writes);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(store->setApiBaseURL(QStringLiteral(" https://gateway.example/openai// ")));
    EXPECT_EQ(store->apiBaseURL(), "https://gateway.example/openai");
    EXPECT_EQ(defaults.values["apiBaseURL"].toString(), "https://gateway.example/openai");
}

// A token belongs in the key field: in the address it would sit in the preferences in clear and go
// with every request.
TEST_F(SettingsStoreTest, AUserNameOrPasswordInTheAddressIsNeverStoredNorSent) {
    auto store = load();
    for (const char* typed : {"https://me:sk-123@gateway.example/v1", "https://sk-123@gateway.example",
                              "http://:pw@127.0.0.1:8080", "https://@gateway.example"}) {
        EXPECT_EQ(SettingsStore::addressFault(QString::fromLatin1(typed)),
                  SettingsStore::AddressFault::credentials)
            << typed;
        EXPECT_FALSE(store->setApiBaseURL(QString::fromLatin1(typed))) << typed;
    }
    EXPECT_EQ(SettingsStore::addressFault("me:pw@gateway.example"), SettingsStore::AddressFault::notHttp);
    EXPECT_EQ(SettingsStore::addressFault(" https://gateway.example/v1/ "),
              SettingsStore::AddressFault::none);
    EXPECT_FALSE(defaults.values.contains("apiBaseURL"));

    // One already in the preferences: the server the user chose, without what names the user.
    const QString stored = QStringLiteral(" https://me:sk-123@gateway.example:8443/v1/ ");
    defaults.values["apiBaseURL"] = stored;
    log.lines.clear();
    auto held = load();
    EXPECT_EQ(held->apiBaseURL(), "https://gateway.example:8443/v1");
    EXPECT_TRUE(held->storedAddressHeldCredentials());
    EXPECT_THAT(log.lines,
                ElementsAre("Quillet: apiBaseURL holds a user name or password, which are not sent; "
                            "using https://gateway.example:8443/v1"));
    EXPECT_EQ(defaults.values["apiBaseURL"].toString(), stored) << "left for the user to take out";
    EXPECT_TRUE(held->setApiBaseURL(held->apiBaseURL()));
    EXPECT_FALSE(held->storedAddressHeldCredentials());
    EXPECT_EQ(defaults.values["apiBaseURL"].toString(), "https://gateway.example:8443/v1");
}

TEST_F(SettingsStoreTest, EveryWriteStoresAndAnnounces) {
    auto store = load();
    QSignalSpy spy(store.get(), &SettingsStore::changed);
    store->setModel("gpt-4o");
    store->setModel("gpt-4o");
    store->setLanguage(AppLanguage::sr);
    store->setMinWordCount(-2);
    store->setBlocklist({"a", "b"});
    EXPECT_EQ(spy.count(), 5);
    EXPECT_EQ(defaults.writes, 5) << "writing the same value again still writes it";
    EXPECT_EQ(defaults.values["language"].toString(), "sr");
    EXPECT_EQ(store->minWordCount(), -2) << "the store does not clamp";
    EXPECT_EQ(defaults.values["blocklist"].toStringList(), QStringList({"a", "b"}));
    EXPECT_EQ(load()->model(), "gpt-4o");
}

// A write the preferences refuse leaves the choice in effect for the run, says so before changed(),
// and goes in with the next write they take; until then nothing is called saved.
TEST_F(SettingsStoreTest, AChangeThatCannotBeStoredIsSaidAndStoredWithTheNextThatCan) {
    auto store = load();
    EXPECT_TRUE(store->saved());
    EXPECT_EQ(store->location(), defaults.path);
    QStringList heard;
    QObject::connect(store.get(), &SettingsStore::savedChanged,
                     [&] { heard << (store->saved() ? "saved" : "unsaved"); });
    QObject::connect(store.get(), &SettingsStore::changed, [&] { heard << "changed"; });
    defaults.failWrites = true;
    store->setMinWordCount(7);
    store->setBlocklist({"a"});
    store->setMinWordCount(8);
    EXPECT_THAT(heard, ElementsAre("unsaved", "changed", "changed", "changed"));
    EXPECT_EQ(store->minWordCount(), 8);
    EXPECT_FALSE(store->saved());
    EXPECT_TRUE(defaults.values.isEmpty());

    defaults.failWrites = false;
    heard.clear();
    store->setModel("gpt-4o");
    EXPECT_THAT(heard, ElementsAre("saved", "changed"));
    EXPECT_EQ(defaults.values["minWordCount"].toLongLong(), 8) << "the last choice, not the first";
    EXPECT_EQ(defaults.values["blocklist"].toStringList(), QStringList{"a"});
    EXPECT_EQ(load()->minWordCount(), 8);
}

TEST_F(SettingsStoreTest, ModelNamesAreTrimmedAndABlankOneIsNoChoice) {
    auto store = load();
    EXPECT_TRUE(store->setModel(QStringLiteral("  mistral-small\t")));
    EXPECT_EQ(store->model(), "mistral-small");
    const int writes = defaults.writes;
    EXPECT_FALSE(store->setModel(QStringLiteral(" \t ")));
    EXPECT_EQ(store->model(), "mistral-small");
    EXPECT_EQ(defaults.writes, writes);
}

TEST_F(SettingsStoreTest, BlockListTakesTrimmedNewEntriesAndDropsEveryCopy) {
    auto store = load();
    store->setBlocklist({"a.b", "x.y", "a.b"});
    EXPECT_FALSE(store->addToBlocklist(QStringLiteral(" \t "))) << "spaces and tabs only";
    EXPECT_TRUE(store->addToBlocklist(QStringLiteral("  org.gnome.gedit\t")));
    EXPECT_FALSE(store->addToBlocklist(QStringLiteral("org.gnome.gedit"))) << "already listed";
    EXPECT_TRUE(store->addToBlocklist(QStringLiteral("ORG.gnome.gedit"))) << "letter case matters";
    EXPECT_TRUE(store->addToBlocklist(QStringLiteral(" line\nbreak "))) << "a line break is kept";
    EXPECT_THAT(store->blocklist(),
                ElementsAre("a.b", "x.y", "a.b", "org.gnome.gedit", "ORG.gnome.gedit", "line\nbreak"));
    store->removeFromBlocklist(QStringLiteral("a.b"));
    EXPECT_THAT(store->blocklist(), ElementsAre("x.y", "org.gnome.gedit", "ORG.gnome.gedit", "line\nbreak"));
    store->setBlocklist({});
    EXPECT_THAT(load()->blocklist(), testing::IsEmpty())
        << "an empty list is stored, so the defaults do not come back";
}

// A failure to follow it is logged, as checked on a real autostart folder.
TEST_F(SettingsStoreTest, LaunchAtLoginFollowsEveryWrite) {
    auto store = load();
    store->setLaunchAtLogin(true);
    store->setLaunchAtLogin(true);
    store->setLaunchAtLogin(false);
    EXPECT_THAT(autostart.calls, ElementsAre("register", "register", "unregister"));
    EXPECT_TRUE(log.lines.isEmpty());
    autostart.failure = QStringLiteral("no autostart folder");
    store->setLaunchAtLogin(true);
    EXPECT_EQ(defaults.values["launchAtLogin"].toBool(), true) << "kept though no entry could be made";
}

TEST_F(SettingsStoreTest, ApiKeyGoesToTheSecretStoreOnly) {
    auto store = load();
    QSignalSpy spy(store.get(), &SettingsStore::changed);
    std::optional<SecretStore::Status> saved;
    store->setApiKey(" sk-untrimmed ", [&](SecretStore::Status s) { saved = s; });
    EXPECT_EQ(saved, SecretStore::Status::ok);
    EXPECT_EQ(keyOf(*store), " sk-untrimmed ");
    EXPECT_TRUE(store->hasAPIKey());
    EXPECT_EQ(defaults.writes, 0) << "the key never reaches the preferences";
    store->setApiKey("");
    EXPECT_FALSE(store->hasAPIKey());
    EXPECT_GE(spy.count(), 2);

    // A keyring that refuses: the caller hears it, and what was known stays known.
    store->setApiKey("sk-kept");
    secrets.failWrites = true;
    store->setApiKey("sk-lost", [&](SecretStore::Status s) { saved = s; });
    EXPECT_EQ(saved, SecretStore::Status::unavailable);
    EXPECT_EQ(keyOf(*store), "sk-kept");
}

TEST_F(SettingsStoreTest, EachServerHasItsOwnKeyAndMovingBetweenThemLosesNeither) {
    const QString local = QStringLiteral("http://127.0.0.1:11434/v1");
    plant(KeychainManager::service, "sk-default");
    auto store = load();
    EXPECT_TRUE(store->hasAPIKey());
    store->setApiBaseURL(local);
    EXPECT_FALSE(store->hasAPIKey()) << "the default key is not this server's";
    EXPECT_FALSE(store->keyMissing()) << "and this server may need none";
    EXPECT_EQ(keyOf(*store), "");
    store->setApiKey("sk-local");
    EXPECT_TRUE(store->hasAPIKey());

    QSignalSpy presence(store.get(), &SettingsStore::keyPresenceChanged);
    secrets.deferred = true;  // what was learned shows at once, before the keyring answers again
    store->setApiBaseURL(SettingsStore::defaultApiBaseURL);
    EXPECT_TRUE(store->hasAPIKey());
    store->setApiBaseURL("http://127.0.0.1:11434");
    EXPECT_TRUE(store->hasAPIKey()) << "the same server, written without the /v1";
    EXPECT_EQ(presence.count(), 0);
    secrets.answerPending();
    secrets.deferred = false;
    EXPECT_EQ(keyOf(*store), "sk-local");
    store->setApiBaseURL(SettingsStore::defaultApiBaseURL);
    EXPECT_EQ(keyOf(*store), "sk-default");

    // A request's key is its server's, whatever the settings say by the time it goes out.
    std::optional<KeyAnswer> given;
    store->apiKeySource(local)([&](KeyAnswer a) { given = a; });
    EXPECT_EQ(given->state, KeyAnswer::State::found);
    EXPECT_EQ(given->key, "sk-local");
    store->apiKeySource("http://192.168.1.9:8080")([&](KeyAnswer a) { given = a; });
    EXPECT_EQ(given->state, KeyAnswer::State::none);
    EXPECT_TRUE(given->key.isEmpty());
}

TEST_F(SettingsStoreTest, PlainHttpIsAllowedAKeyOnlyForTheServerTheUserNamed) {
    auto store = load();
    store->setApiBaseURL("http://192.168.1.9:8080/v1");
    EXPECT_FALSE(store->plainHttpKeyAllowed("http://192.168.1.9:8080"));
    store->setPlainHttpKeyAllowed(true);
    EXPECT_TRUE(store->plainHttpKeyAllowed("http://192.168.1.9:8080"));
    EXPECT_FALSE(store->plainHttpKeyAllowed("http://192.168.1.10:8080"));
    EXPECT_EQ(defaults.values["plainHttpKeyServers"].toStringList(),
              QStringList({"http://192.168.1.9:8080"}));
    auto reloaded = load();
    EXPECT_TRUE(reloaded->plainHttpKeyAllowed("http://192.168.1.9:8080/"));
    reloaded->setPlainHttpKeyAllowed(false);
    EXPECT_FALSE(reloaded->plainHttpKeyAllowed("http://192.168.1.9:8080"));

    secrets.items[KeychainManager::itemFor("http://192.168.1.9:8080")] = "sk-lan";
    std::optional<KeyAnswer> given;
    store->apiKeySource("http://192.168.1.9:8080")([&](KeyAnswer a) { given = a; });
    EXPECT_EQ(given->key, "sk-lan");
    EXPECT_TRUE(given->plainHttpAllowed) << "the first store still allows it";
}

TEST_F(SettingsStoreTest, ClearingTheKeyBringsBackALegacyOne) {
    plant(KeychainManager::service, "sk-new");
    plant(KeychainManager::legacyService, "sk-old");
    auto store = load();
    EXPECT_EQ(keyOf(*store), "sk-new");
    store->setApiKey("");
    EXPECT_TRUE(store->hasAPIKey()) << "the legacy key is still there";
    EXPECT_EQ(keyOf(*store), "sk-old") << "the legacy item migrates back on the next read";
}

TEST_F(SettingsStoreTest, ASlowKeyringCountsAsNoKeyForASecondAndThenAsItAnswers) {
    plant(KeychainManager::service, "sk-stored");
    secrets.deferred = true;
    auto store = load();
    int settled = 0;
    store->whenKeyPresenceSettled([&] { ++settled; });
    scheduler.advance(KeychainManager::answerTimeout);
    EXPECT_TRUE(store->keyPresenceKnown());
    EXPECT_FALSE(store->hasAPIKey());
    EXPECT_EQ(settled, 0) << "not given up on yet";
    scheduler.advance(std::chrono::seconds(5));
    secrets.answerPending();  // six seconds on a loaded machine
    EXPECT_TRUE(store->hasAPIKey());
    EXPECT_EQ(settled, 1);
}

TEST_F(SettingsStoreTest, KeyPresenceIsAskedOnceAndThenRemembered) {
    plant(KeychainManager::service, "sk-stored");
    secrets.deferred = true;  // a keyring that takes its time
    auto store = load();
    EXPECT_FALSE(store->keyPresenceKnown());
    EXPECT_FALSE(store->hasAPIKey());
    int whenKnown = 0;
    store->whenKeyPresenceKnown([&] { ++whenKnown; });
    EXPECT_EQ(whenKnown, 0);
    secrets.answerPending();
    EXPECT_TRUE(store->hasAPIKey());
    EXPECT_EQ(whenKnown, 1);
    store->whenKeyPresenceKnown([&] { ++whenKnown; });
    EXPECT_EQ(whenKnown, 2) << "at once when known";

    // Asked at every focus change, answered from memory.
    const int reads = secrets.reads;
    for (int i = 0; i < 1000; ++i)
        store->hasAPIKey();
    EXPECT_EQ(secrets.reads, reads);

    // The key itself is read only for use, and reads that overlap share one keyring read.
    QStringList keys;
    store->readAPIKey(KeychainManager::Access::mayPrompt, [&](const QString& k) { keys << k; });
    store->readAPIKey(KeychainManager::Access::mayPrompt, [&](const QString& k) { keys << k; });
    EXPECT_EQ(secrets.reads, reads + 1);
    secrets.answerPending();
    EXPECT_THAT(keys, ElementsAre("sk-stored", "sk-stored"));
}

TEST_F(SettingsStoreTest, AHungKeyringGivesNoKeyWithinASecondAndIsAskedAgainLater) {
    plant(KeychainManager::service, "sk-stored");
    secrets.hang = true;
    auto store = load();
    QSignalSpy presence(store.get(), &SettingsStore::keyPresenceChanged);
    scheduler.advance(999ms);
    EXPECT_FALSE(store->keyPresenceKnown());
    scheduler.advance(1ms);
    EXPECT_TRUE(store->keyPresenceKnown());
    EXPECT_FALSE(store->hasAPIKey());

    std::optional<QString> key;
    store->readAPIKey(KeychainManager::Access::mayPrompt, [&](const QString& k) { key = k; });
    scheduler.advance(1s);
    EXPECT_EQ(key, QString()) << "a request goes on without a key";

    EXPECT_FALSE(store->keyMissing()) << "a silent keyring is no missing key";
    std::optional<KeyAnswer> given;
    store->apiKeySource(SettingsStore::defaultApiBaseURL)([&](KeyAnswer a) { given = a; });
    scheduler.advance(1s);
    EXPECT_EQ(given->state, KeyAnswer::State::unavailable);

    // The look at the start is given up on, and the desktop starts the keyring again: the next look
    // finds the key.
    int settled = 0;
    store->whenKeyPresenceSettled([&] { ++settled; });
    scheduler.advance(SettingsStore::keyPresenceTimeout);
    EXPECT_EQ(settled, 1);
    secrets.hang = false;
    scheduler.advance(SettingsStore::keyPresenceRetry);
    EXPECT_TRUE(store->hasAPIKey());
    EXPECT_EQ(presence.count(), 1);
}

TEST_F(SettingsStoreTest, SharedStoreAndCurrentLanguage) {
    EXPECT_EQ(L10n::current().lang, AppLanguage::en) << "English without an installed store";
    {
        auto store = load();
        SettingsStore::install(store.get());
        store->setLanguage(AppLanguage::sr);
        EXPECT_EQ(&SettingsStore::shared(), store.get());
        EXPECT_EQ(L10n::current().text("Copy"), "Kopiraj");
    }
    EXPECT_EQ(SettingsStore::sharedIfInstalled(), nullptr) << "a destroyed store uninstalls itself";
}

}  // namespace
