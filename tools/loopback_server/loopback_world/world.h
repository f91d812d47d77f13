#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loopback_server/server.h"

// A small storefront world on the loopback server: the issuer's token and sign-in routes and the API's
// routes over data that writes change, behind a bearer check. Tests and runs by hand only.
namespace loopback_world {

struct Member {
    std::string id;
    std::optional<std::string> name;
    std::string username;
};

struct Channel {
    std::string id;
    std::string kind;  // "TEXT", "VOICE", or anything the API may add
    std::string name;
    std::optional<std::string> topic;
    std::int64_t position = 0;
    bool default_voice = false;
    std::int64_t unread = 0;
    std::int64_t mentions = 0;
};

struct VoiceChannel {
    std::string channel_id;
    std::int64_t participants = 0;
    std::int64_t live = 0;
    // Member id and live flag; none sends only the counts.
    std::optional<std::vector<std::pair<std::string, bool>>> members;
};

struct Reaction {
    std::string key;
    std::int64_t count = 0;
    bool me = false;
};

struct Message {
    std::string id;
    std::string channel_id;
    std::string content;
    std::optional<std::string> author;  // a member id; none for the system's own messages
    std::string created_at;
    bool deleted = false;
    std::optional<std::string> reply_to;
    std::optional<std::string> thread_root;  // set on a thread reply
    bool also_in_channel = false;
    std::vector<std::string> mentions;
    bool mentions_everyone = false;
    std::vector<Reaction> reactions;
    std::optional<std::string> edited_at;
};

struct FollowedThread {
    std::string root_id;
    std::optional<std::string> last_read;
    std::int64_t unread = 0;
    std::int64_t mentions = 0;
};

struct Guild {
    std::string id;
    std::string name;
    std::string current_member;  // the signed-in person's member id here
    std::vector<Member> members;
    std::vector<Channel> channels;
    bool voice_available = true;
    std::vector<VoiceChannel> voice;
    std::vector<Message> messages;  // oldest first; thread replies among them
    std::vector<FollowedThread> followed;
    std::map<std::string, std::string> last_read;  // by channel id
};

struct Profile {
    std::string id = "u-ana";
    std::string email = "ana@example.com";
    std::string username = "ana";
    std::optional<std::string> name = "Ana Souza";
};

struct Data {
    Profile profile;
    std::vector<Guild> guilds;
    std::int64_t next_id = 1;  // for written messages: "n1", "n2", ...
};

// The seed: servers and messages with the edge cases a client must map right.
Data seed();
// Fills every server of `data` with generated members ("gen-1", "Member 1", ...) after its own, until it
// lists `count`; a server listing as many already keeps its own. For a large server by hand.
void fill_members(Data& data, std::size_t count);
// Fills every server of `data` with generated channels after its own until it lists `count`, text and voice
// by turns ("gen-text-1" named "canal-1", "gen-voice-2" named "Sala 2", ...), none with anyone in it.
void fill_channels(Data& data, std::size_t count);
// Gives the seed's lists names they must cut: the tests' odd names (70 letters, right to left, emoji) for
// three members of the first server (one live in its lobby, the authors of a thread's root and reply),
// the second server, a text channel and the lobby; that channel gets a thread whose last replier and a
// reply whose quoted author have the 70-letter name. And names for Home's sentences (the tests' short
// ones): a person written right to left and one of emoji sit in a room of the first server, and the third
// server, named in Hebrew, has that right-to-left person mention the signed-in one, unread. For runs by hand.
void rename_oddly(Data& data);

class World {
public:
    // The refresh token a stored login holds to be restored here.
    static constexpr std::string_view kRefreshToken = "rt-world";

    explicit World(Data data = seed());
    // Lets every held request go first, so the server's stop waits for none.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // "http://127.0.0.1:<port>", and the API resource under it.
    [[nodiscard]] std::string issuer() const { return server_.url(); }
    [[nodiscard]] std::string resource() const { return server_.url("/v1/storefront"); }
    loopback_server::Server& server() { return server_; }
    [[nodiscard]] const loopback_server::Server& server() const { return server_; }

    // Changes the data under the world's lock; later answers show the change.
    void edit(const std::function<void(Data&)>& change);
    [[nodiscard]] Data data() const;
    // Answers `method` on `raw_path` (the target before any "?", as sent) so, faults included, in place
    // of the world and its bearer check (the API's routes and the token route); `clear_fault` gives the
    // route back, and so does the fault itself after `times` answers when given.
    void fault(const std::string& method, const std::string& raw_path, loopback_server::Answer answer,
               std::optional<int> times = std::nullopt);
    void clear_fault(const std::string& method, const std::string& raw_path);
    // From now on a request for `method` on `raw_path` (as `fault` matches it) is counted as it arrives
    // and then waits until `release`, which lets the waiting ones go on to their answer, fault or route.
    void hold(const std::string& method, const std::string& raw_path);
    void release(const std::string& method, const std::string& raw_path);
    // The requests waiting now on that route.
    [[nodiscard]] std::size_t held(const std::string& method, const std::string& raw_path) const;
    // A new access token the API accepts, as the token route would give (for tests without a session).
    std::string issue_access_token();
    // Every access token issued so far stops being accepted: the API answers 401 to them.
    void end_access_tokens();
    // Storefront requests whose head reached the world (faulted and held ones included), in all, and
    // for one decoded path (token requests too).
    [[nodiscard]] std::size_t storefront_requests() const;
    [[nodiscard]] std::size_t arrived(const std::string& path) const;
    // The bearer token of each storefront request answered so far, empty for one without.
    [[nodiscard]] std::vector<std::string> bearer_tokens() const;

private:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&, Data&)>;
    // A storefront route: a fault when one is set, else the bearer check, then `handler` under the lock.
    void api(const std::string& method, const std::string& pattern, Handler handler);
    void issuer_routes();
    void api_routes();
    // With the lock: counts the request as it arrives, waits while its route is held (letting the lock
    // go meanwhile), then gives the fault that answers it in place of the route.
    std::optional<loopback_server::Answer> take_fault(const std::string& method,
                                                      const httplib::Request& request,
                                                      std::unique_lock<std::mutex>& lock);
    // The access token of a bearer header the world issued and still accepts.
    [[nodiscard]] bool accepted(const httplib::Request& request) const;
    // Under the lock: a new pair of tokens.
    std::pair<std::string, std::string> issue_tokens();

    mutable std::mutex mutex_;  // guards what follows but the server
    Data data_;
    struct Fault {
        loopback_server::Answer answer;
        std::optional<int> left;  // answers before the route is given back; none: until cleared
    };
    std::map<std::pair<std::string, std::string>, Fault> faults_;
    // Held routes, each with the requests waiting on it now.
    std::map<std::pair<std::string, std::string>, std::size_t> holds_;
    bool stopping_ = false;
    std::condition_variable released_;
    std::set<std::string> access_tokens_;
    std::set<std::string> refresh_tokens_{std::string(kRefreshToken)};
    int issued_ = 0;
    std::map<std::string, std::size_t> arrived_;  // by decoded path
    // Last, so it stops (and its handlers end) before what they reach goes.
    loopback_server::Server server_;
};

}  // namespace loopback_world
