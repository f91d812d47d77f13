/*
 * Plays the sign-in issuer and the storefront API over HTTP from an in-memory Data, with failures
 * and delays that can be set per route. Each API request goes through one wrapper: take_fault
 * counts it, parks it while its route is held and looks for a prepared answer; without one, the
 * bearer token is checked and the route's handler reads or changes data_. A single mutex guards
 * data_, the tokens, faults, holds and counters, for server threads and outside callers alike. An
 * access token has to be issued before a handler can be reached.
 */
#include "loopback_world/world.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <ranges>

namespace loopback_world {
namespace {

using nlohmann::json;

// The paths below are regular expressions whose groups the handlers read by number: matches[1] is
// the guild, matches[2] the channel and matches[3] the message. The reaction routes append a
// fourth group, so adding a group in front would shift them all.
constexpr std::string_view kApi = "/v1/storefront";
constexpr std::string_view kGuildPath = "/v1/storefront/guilds/([^/]+)";
constexpr std::string_view kChannelPath = "/v1/storefront/guilds/([^/]+)/channels/([^/]+)";
constexpr std::string_view kMessagePath = "/v1/storefront/guilds/([^/]+)/channels/([^/]+)/messages/([^/]+)";

// Absent text is sent as null, so the key stays in the record.
json optional_text(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// UTC to the second, as in 2024-03-02T08:00:00Z: 20 characters and the terminator, which fit the
// buffer.
std::string now_text() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

void answer_json(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// Nests code and message under "error". The token route does not use this, because OAuth wants
// "error" to be a plain string.
void answer_error(httplib::Response& response, int status, std::string code, std::string message) {
    answer_json(response, status,
                json{{"error", {{"code", std::move(code)}, {"message", std::move(message)}}}});
}

// Null when the id is unknown. The pointer leads into data.guilds, so it holds only while the lock
// is held and no guild is added or removed.
Guild* find_guild(Data& data, const std::string& id) {
    const auto it = std::ranges::find(data.guilds, id, &Guild::id);
    return it == data.guilds.end() ? nullptr : &*it;
}

// The pointer leads into guild.messages, so a push_back there can leave it dangling. Deleted
// messages are found too.
Message* find_message(Guild& guild, const std::string& id) {
    const auto it = std::ranges::find(guild.messages, id, &Message::id);
    return it == guild.messages.end() ? nullptr : &*it;
}

const Member* find_member(const Guild& guild, const std::string& id) {
    const auto it = std::ranges::find(guild.members, id, &Member::id);
    return it == guild.members.end() ? nullptr : &*it;
}

// The member ids of the "<@id>" tokens of a text.
std::vector<std::string> mentioned_in(const std::string& text) {
    // Ids may hold only hex digits and hyphens, and repeats are kept. In "<@a1g> <@> <@a1f sem fim
    // <@b3>" the g, the empty id and the spaces rule out the first three, and only b3 is returned.
    // The search goes on just past each "<@" rather than past the ">", which is how the b3 inside
    // the unclosed token is still reached.
    std::vector<std::string> ids;
    for (std::size_t at = text.find("<@"); at != std::string::npos; at = text.find("<@", at + 2)) {
        const auto end = text.find('>', at + 2);
        // With no ">" left from here on, no later token can be closed either.
        if (end == std::string::npos) break;
        const std::string id = text.substr(at + 2, end - at - 2);
        if (!id.empty() && id.find_first_not_of("0123456789abcdefABCDEF-") == std::string::npos)
            ids.push_back(id);
    }
    return ids;
}

// Needs the whole guild, since the author's name, the quoted message and the thread summary are
// looked up afresh for each record instead of being stored with the message.
json message_record(const Guild& guild, const Message& message) {
    json author = nullptr;
    if (message.author) {
        const Member* member = find_member(guild, *message.author);
        // An author who is not among the members still gets a record, with a null name and the id
        // standing in as username.
        author = {{"memberId", *message.author},
                  {"name", member ? optional_text(member->name) : json(nullptr)},
                  {"username", member ? member->username : *message.author}};
    }
    json reply_to = nullptr;
    if (message.reply_to) {
        const auto it = std::ranges::find(guild.messages, *message.reply_to, &Message::id);
        // A deleted quoted message is reported just like an unknown one: the id stays, author and
        // excerpt are null and "deleted" is true.
        const bool found = it != guild.messages.end() && !it->deleted;
        reply_to = {{"id", *message.reply_to},
                    {"authorMemberId", found ? optional_text(it->author) : json(nullptr)},
                    {"excerpt", found ? json(it->content.substr(0, 60)) : json(nullptr)},
                    {"deleted", !found}};
    }
    json thread = nullptr;
    std::int64_t replies = 0;
    std::string last_reply_at;
    json participants = json::array();
    for (const auto& reply : guild.messages) {
        // A message outside any thread has an empty thread_root, which never equals an id, so it
        // is skipped here. For the seed's m7, t1 by a1f and t2 by c0 give a replyCount of 2, the
        // time of t2 as lastReplyAt and the participants a1f and c0.
        if (reply.thread_root != message.id || reply.deleted) continue;
        ++replies;
        // The last reply in stored order wins; the times are not compared, since they are free
        // text that need not parse.
        last_reply_at = reply.created_at;
        // Each author is listed once, in the order of their first reply.
        if (reply.author && std::ranges::find(participants, json(*reply.author)) == participants.end()) {
            participants.push_back(*reply.author);
        }
    }
    if (replies > 0)
        thread = {{"replyCount", replies}, {"lastReplyAt", last_reply_at}, {"participants", participants}};
    json reactions = json::array();
    for (const auto& r : message.reactions)
        reactions.push_back({{"key", r.key}, {"count", r.count}, {"me", r.me}});
    // A deleted message keeps its place, id and author but loses its content. No separate deletion
    // time is kept, so deletedAt repeats the creation time.
    return {{"id", message.id},
            {"channelId", message.channel_id},
            {"content", message.deleted ? std::string() : message.content},
            {"deleted", message.deleted},
            {"author", author},
            {"replyTo", reply_to},
            {"threadRootId", optional_text(message.thread_root)},
            {"alsoInChannel", message.also_in_channel},
            {"thread", thread},
            {"mentions", message.mentions},
            {"mentionsEveryone", message.mentions_everyone},
            {"reactions", reactions},
            {"editedAt", optional_text(message.edited_at)},
            {"deletedAt", message.deleted ? json(message.created_at) : json(nullptr)},
            {"createdAt", message.created_at}};
}

// A member list written as text, in the keys' order a JSON object dumps them: built as JSON values, a
// large server's list cost the world several times what the client spends reading it.
std::string members_text(const Guild& guild) {
    std::string out = "[";
    for (const auto& m : guild.members) {
        // The text starts as "[", so a length above 1 means a member has already been written and
        // a comma is due.
        if (out.size() > 1) out += ',';
        out += R"({"id":)";
        // Dumping through json adds the quotes and escapes whatever the text holds; appending the
        // raw text would break the body on a name with a quote in it.
        out += json(m.id).dump();
        out += R"(,"joinedAt":"2024-01-01T12:00:00Z","name":)";
        out += optional_text(m.name).dump();
        out += m.id == guild.current_member ? R"(,"role":"OWNER")" : R"(,"role":"MEMBER")";
        out += R"(,"roleIds":[],"username":)";
        out += json(m.username).dump();
        out += '}';
    }
    out += ']';
    return out;
}

std::string guild_body(const Guild& guild) {
    json channels = json::array();
    for (const auto& c : guild.channels) {
        channels.push_back({{"id", c.id},
                            {"categoryId", nullptr},
                            {"kind", c.kind},
                            {"name", c.name},
                            {"topic", optional_text(c.topic)},
                            {"position", c.position},
                            {"slowModeSeconds", 0},
                            {"isDefaultVoice", c.default_voice},
                            {"permissions", "0"},
                            {"unreadCount", c.unread},
                            {"mentionCount", c.mentions}});
    }
    // "members" is null only to hold the place where the finished list is spliced in below.
    const json record{{"id", guild.id},
                      {"name", guild.name},
                      {"status", "ACTIVE"},
                      {"role", "MEMBER"},
                      {"currentMemberId", guild.current_member},
                      {"permissions", "0"},
                      {"members", nullptr},
                      {"categories", json::array()},
                      {"channels", channels},
                      {"roles", json::array()},
                      {"overwrites", nullptr},
                      {"viewerKey", nullptr}};
    // A quote inside a text is escaped, so this can only be the key itself.
    constexpr std::string_view kPlace = R"("members":null)";
    // The splice relies on the compact dump, which puts no space after the colon, and on "members"
    // being null in the record. If either changes, find returns npos and replace throws.
    std::string body = record.dump();
    body.replace(body.find(kPlace), kPlace.size(), std::string(R"("members":)") + members_text(guild));
    return body;
}

// Null members mean that the state came without a list, which differs from an empty list. The
// counts are sent as stored, even where they disagree with the members: the seed has a room with
// -2 participants.
json voice_record(const Guild& guild) {
    json channels = json::array();
    for (const auto& v : guild.voice) {
        json members = nullptr;
        if (v.members) {
            members = json::array();
            for (const auto& [id, live] : *v.members) members.push_back({{"memberId", id}, {"isLive", live}});
        }
        channels.push_back({{"channelId", v.channel_id},
                            {"participantCount", v.participants},
                            {"liveCount", v.live},
                            {"members", members}});
    }
    return {{"available", guild.voice_available}, {"channels", channels}};
}

// An unfollowed thread gets a full record with zero counts instead of null, so the keys are the
// same either way.
json viewer_record(const Guild& guild, const std::string& root) {
    const auto it = std::ranges::find(guild.followed, root, &FollowedThread::root_id);
    if (it == guild.followed.end()) {
        return {
            {"following", false}, {"lastReadMessageId", nullptr}, {"unreadCount", 0}, {"mentionCount", 0}};
    }
    return {{"following", true},
            {"lastReadMessageId", optional_text(it->last_read)},
            {"unreadCount", it->unread},
            {"mentionCount", it->mentions}};
}

// A page of `items` (newest first) from the one after `cursor`, at most `limit` long.
template <typename T, typename Id>
json page(const std::vector<T>& items, const httplib::Request& request, Id id_of, auto record) {
    // The limit is at least 1, so a page is empty only when nothing is left, and the index of its
    // last item below cannot go under zero.
    std::size_t limit = 50;
    if (request.has_param("limit"))
        limit = static_cast<std::size_t>(std::max(1L, std::stol(request.get_param_value("limit"))));
    // An unknown cursor leaves the start at 0 and so gives the first page again.
    std::size_t start = 0;
    if (request.has_param("cursor")) {
        const auto cursor = request.get_param_value("cursor");
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (id_of(items[i]) == cursor) start = i + 1;
        }
    }
    json out = json::array();
    for (std::size_t i = start; i < items.size() && out.size() < limit; ++i) out.push_back(record(items[i]));
    // The cursor is the id of the last item sent, and only given when more follow. With 120 items
    // and a limit of 50, the first page ends at index 49 and the second starts at 50; the third
    // holds 20 items, reaches 120 and carries null.
    const bool more = start + out.size() < items.size();
    return {{"items", out},
            {"nextCursor", more ? json(id_of(items[start + out.size() - 1])) : json(nullptr)}};
}

// Parsing with exceptions off yields a discarded value for malformed text. Arrays and bare values
// are turned away as well, so callers can look up keys without checking the type.
std::optional<json> body_of(const httplib::Request& request) {
    auto body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

// A value of another type counts as missing, so a number sent as "content" is refused like no
// content at all.
std::optional<std::string> text_at(const json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

// The registered routes capture `this`, so the object must stay at one address for as long as
// requests can arrive.
World::World(Data data) : data_(std::move(data)) {
    issuer_routes();
    api_routes();
}

// Wakes the requests parked in take_fault, which would otherwise sleep on. Both changes are made
// under the lock so that a request just about to wait cannot miss them.
World::~World() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        holds_.clear();
    }
    released_.notify_all();
}

// `change` runs with the mutex held, so it must not call other members that lock it, which would
// deadlock. No request sees a half-made change.
void World::edit(const std::function<void(Data&)>& change) {
    const std::lock_guard lock(mutex_);
    change(data_);
}

// Returns a copy, which later requests do not alter.
Data World::data() const {
    const std::lock_guard lock(mutex_);
    return data_;
}

// Replaces an earlier fault on the same route together with its remaining count. Without `times`
// the fault stays until clear_fault. The path must be written as the client sends it, still
// percent-encoded and without a query, because take_fault compares it with the raw target.
void World::fault(const std::string& method, const std::string& raw_path, loopback_server::Answer answer,
                  std::optional<int> times) {
    const std::lock_guard lock(mutex_);
    faults_.insert_or_assign({method, raw_path}, Fault{std::move(answer), times});
}

void World::clear_fault(const std::string& method, const std::string& raw_path) {
    const std::lock_guard lock(mutex_);
    faults_.erase({method, raw_path});
}

// Parks the route's requests from now on until release; those already past take_fault are not
// affected. Holding a route twice keeps its count.
void World::hold(const std::string& method, const std::string& raw_path) {
    const std::lock_guard lock(mutex_);
    holds_.try_emplace({method, raw_path}, 0);
}

// Removing the entry is what lets the waiters go, and their count goes with it. All waiters share
// one condition variable whatever their route, so each must be woken to check its own.
void World::release(const std::string& method, const std::string& raw_path) {
    {
        const std::lock_guard lock(mutex_);
        holds_.erase({method, raw_path});
    }
    released_.notify_all();
}

// How many requests have been parked since the hold began. 0 can mean that none has arrived or
// that the route is not held.
std::size_t World::held(const std::string& method, const std::string& raw_path) const {
    const std::lock_guard lock(mutex_);
    const auto it = holds_.find({method, raw_path});
    return it == holds_.end() ? 0 : it->second;
}

// The caller must already hold the mutex, as locking it here again would deadlock. The first call
// gives at-world-1 and rt-world-1. Earlier tokens stay valid beside the new pair.
std::pair<std::string, std::string> World::issue_tokens() {
    ++issued_;
    std::pair<std::string, std::string> tokens{"at-world-" + std::to_string(issued_),
                                               "rt-world-" + std::to_string(issued_)};
    access_tokens_.insert(tokens.first);
    refresh_tokens_.insert(tokens.second);
    return tokens;
}

std::string World::issue_access_token() {
    const std::lock_guard lock(mutex_);
    return issue_tokens().first;
}

// Refresh tokens are kept, so a client that now gets a 401 can still renew its access.
void World::end_access_tokens() {
    const std::lock_guard lock(mutex_);
    access_tokens_.clear();
}

// Counts every arrival under the prefix, including requests that were refused, faulted or are
// still held, since take_fault counts before it decides anything.
std::size_t World::storefront_requests() const {
    const std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& [path, times] : arrived_) count += path.starts_with("/v1/storefront/") ? times : 0;
    return count;
}

std::size_t World::arrived(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    const auto it = arrived_.find(path);
    return it == arrived_.end() ? 0 : it->second;
}

// One entry for each API request the server has recorded. A request without a bearer header gives
// an empty string instead of being left out, so the entries stay in step with the requests.
std::vector<std::string> World::bearer_tokens() const {
    std::vector<std::string> tokens;
    for (const auto& request : server_.requests()) {
        if (!request.path.starts_with(kApi)) continue;
        const auto header = request.header("Authorization");
        tokens.push_back(header.starts_with("Bearer ") ? header.substr(7) : std::string());
    }
    return tokens;
}

// Reads access_tokens_, so the caller must hold the mutex.
bool World::accepted(const httplib::Request& request) const {
    const auto header = request.get_header_value("Authorization");
    return header.starts_with("Bearer ") && access_tokens_.contains(header.substr(7));
}

// Must be entered with `lock` held and returns with it held, though a held route gives it up while
// waiting. The fault is looked up only after the wait, so one set during the hold still applies to
// the parked request.
std::optional<loopback_server::Answer> World::take_fault(const std::string& method,
                                                         const httplib::Request& request,
                                                         std::unique_lock<std::mutex>& lock) {
    ++arrived_[request.path];
    // Faults and holds are keyed by the raw target cut at the query, whereas arrived_ uses the
    // decoded path. An id with escaped characters therefore has two spellings: the encoded one for
    // fault and hold, the decoded one for arrived.
    const std::pair<std::string, std::string> route{method,
                                                    request.target.substr(0, request.target.find('?'))};
    if (const auto hold = holds_.find(route); hold != holds_.end()) {
        // Counted before the wait, so that held reports this request while it is parked.
        ++hold->second;
        // The wait frees the mutex, so other requests and the calls that end the hold can proceed.
        // The map is searched again on each wake because release erases the entry, which leaves
        // `hold` dangling, and because a release of another route wakes this one too.
        released_.wait(lock, [&] { return stopping_ || !holds_.contains(route); });
    }
    const auto it = faults_.find(route);
    if (it == faults_.end()) return std::nullopt;
    // Copied first, since the erase below destroys the stored answer. With `left` at 2, the first
    // request brings it to 1 and the second to 0, which removes the fault; an empty `left` is
    // never counted down.
    auto answer = it->second.answer;
    if (auto& left = it->second.left; left && --*left <= 0) faults_.erase(it);
    return answer;
}

// Wraps a handler in the steps common to the API routes. The lock is held from the fault lookup to
// the end of the handler, so handlers may use data_ freely but must not call members that lock.
void World::api(const std::string& method, const std::string& pattern, Handler handler) {
    auto route = [this, method, handler = std::move(handler)](const httplib::Request& request,
                                                              httplib::Response& response) {
        std::optional<loopback_server::Answer> faulted;
        {
            std::unique_lock lock(mutex_);
            faulted = take_fault(method, request, lock);
            // The token is checked only when no fault applies, so a prepared answer also reaches a
            // client whose token is not valid.
            if (!faulted && !accepted(request)) {
                answer_error(response, 401, "unauthorized", "the access token is not valid");
                return;
            }
            if (!faulted) {
                handler(request, response, data_);
                return;
            }
        }
        // Sent after the lock's scope has ended, so the mutex is free while the prepared answer
        // goes out.
        server_.respond(*faulted, response);
    };
    auto& routes = server_.routes();
    if (method == "GET") routes.Get(pattern, route);
    if (method == "POST") routes.Post(pattern, route);
    if (method == "PUT") routes.Put(pattern, route);
    if (method == "DELETE") routes.Delete(pattern, route);
}

// These routes are registered directly and not through api, because a client has no access token
// yet when it calls them. The token route therefore takes the lock and the fault itself.
void World::issuer_routes() {
    auto& routes = server_.routes();
    routes.Post("/oauth/token", [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        if (const auto faulted = take_fault("POST", request, lock)) {
            lock.unlock();
            server_.respond(*faulted, response);
            return;
        }
        const auto grant = request.get_param_value("grant_type");
        // A refresh token must be one that issue_tokens gave out, while the code must be the fixed
        // one that the authorize route below hands back.
        const bool takes = (grant == "refresh_token" &&
                            refresh_tokens_.contains(request.get_param_value("refresh_token"))) ||
                           (grant == "authorization_code" && request.get_param_value("code") == "world-code");
        if (!takes) {
            answer_json(response, 400, json{{"error", "invalid_grant"}});
            return;
        }
        const auto [access, refresh] = issue_tokens();
        answer_json(response, 200,
                    json{{"access_token", access},
                         {"refresh_token", refresh},
                         {"expires_in", 3600},
                         {"token_type", "Bearer"}});
    });
    // Answers 200 whatever was sent and leaves the token sets as they are.
    routes.Post("/oauth/revoke",
                [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    // A sign-in that asks nothing: straight back to the program's loopback listener with a code.
    routes.Get("/oauth/authorize", [this](const httplib::Request& request, httplib::Response& response) {
        const auto back = request.get_param_value("redirect_uri");
        // Only loopback addresses with an explicit port are redirected to; anything else gets a
        // 400.
        if (!back.starts_with("http://127.0.0.1:") && !back.starts_with("http://localhost:")) {
            response.status = 400;
            return;
        }
        // The state goes back unchanged so that the client can match the answer to its own
        // request. It is encoded because it may hold characters such as & that would split the
        // query.
        response.set_redirect(back + "?code=world-code&state=" +
                              httplib::detail::encode_query_param(request.get_param_value("state")) +
                              "&iss=" + httplib::detail::encode_query_param(issuer()));
    });
}

void World::api_routes() {
    using R = const httplib::Request&;
    using A = httplib::Response&;
    const std::string guild_path(kGuildPath);
    const std::string channel_path(kChannelPath);
    const std::string message_path(kMessagePath);
    // When it returns null the 404 is already written, so the caller has only to return.
    const auto guild_or_404 = [](Data& data, R request, A response) -> Guild* {
        Guild* guild = find_guild(data, request.matches[1]);
        if (!guild) answer_error(response, 404, "not_found", "no such guild");
        return guild;
    };

    api("GET", "/v1/storefront/profile", [](R, A response, Data& data) {
        answer_json(response, 200,
                    {{"id", data.profile.id},
                     {"email", data.profile.email},
                     {"username", data.profile.username},
                     {"name", optional_text(data.profile.name)},
                     {"phone", nullptr},
                     {"avatarUrl", nullptr},
                     {"ageConfirmationRequired", false}});
    });
    api("GET", "/v1/storefront/guilds", [](R request, A response, Data& data) {
        answer_json(response, 200,
                    page(
                        data.guilds, request, [](const Guild& g) { return g.id; },
                        [](const Guild& g) {
                            return json{{"id", g.id},
                                        {"name", g.name},
                                        {"role", "MEMBER"},
                                        {"memberCount", static_cast<std::int64_t>(g.members.size())},
                                        {"createdAt", "2024-01-01T12:00:00Z"}};
                        }));
    });
    api("GET", guild_path, [guild_or_404](R request, A response, Data& data) {
        if (Guild* guild = guild_or_404(data, request, response)) {
            response.status = 200;
            response.set_content(guild_body(*guild), "application/json");
        }
    });
    api("GET", guild_path + "/voice-states", [guild_or_404](R request, A response, Data& data) {
        if (Guild* guild = guild_or_404(data, request, response))
            answer_json(response, 200, voice_record(*guild));
    });
    // The identity is built from the guild's own member: for the seed's g-book, whose member is
    // c0, it reads member-c0-desktop.
    api("POST", guild_path + "/token", [guild_or_404](R request, A response, Data& data) {
        if (Guild* guild = guild_or_404(data, request, response)) {
            answer_json(response, 200,
                        {{"token", "voice-world"},
                         {"url", "wss://127.0.0.1:9/voice"},
                         {"identity", "member-" + guild->current_member + "-desktop"}});
        }
    });
    api("GET", guild_path + "/threads", [guild_or_404](R request, A response, Data& data) {
        Guild* guild = guild_or_404(data, request, response);
        if (!guild) return;
        // Threads whose root is gone are dropped before paging, because the record below
        // dereferences the root it finds. Dropping them later would also leave pages short.
        std::vector<FollowedThread> followed;
        for (const auto& f : guild->followed) {
            if (find_message(*guild, f.root_id)) followed.push_back(f);
        }
        answer_json(response, 200,
                    page(
                        followed, request, [](const FollowedThread& f) { return f.root_id; },
                        [guild](const FollowedThread& f) {
                            return json{{"root", message_record(*guild, *find_message(*guild, f.root_id))},
                                        {"viewer", viewer_record(*guild, f.root_id)}};
                        }));
    });
    api("GET", channel_path + "/messages", [guild_or_404](R request, A response, Data& data) {
        Guild* guild = guild_or_404(data, request, response);
        if (!guild) return;
        std::vector<Message> shown;
        // Messages are stored oldest first, so the reversed walk gives page the newest first.
        // Replies stay out unless they were also sent to the channel: in the seed's general, t1
        // and t2 are missing between m8 and m7.
        for (const auto& m : guild->messages | std::views::reverse) {
            if (m.channel_id == request.matches[2] && (!m.thread_root || m.also_in_channel))
                shown.push_back(m);
        }
        answer_json(response, 200,
                    page(
                        shown, request, [](const Message& m) { return m.id; },
                        [guild](const Message& m) { return message_record(*guild, m); }));
    });
    // A new message by the signed-in person: in the channel, or in a thread when `root` is given.
    const auto write = [guild_or_404](R request, A response, Data& data,
                                      const std::optional<std::string>& root) {
        Guild* guild = guild_or_404(data, request, response);
        if (!guild) return;
        const auto body = body_of(request);
        const auto content = body ? text_at(*body, "content") : std::nullopt;
        if (!content || content->empty()) {
            answer_error(response, 400, "bad_request", "the message needs a content");
            return;
        }
        // Checked before the message is built, so a refused request uses up no id and stores
        // nothing.
        if (root && !find_message(*guild, *root)) {
            answer_error(response, 404, "not_found", "no such message");
            return;
        }
        // Ids count up as n followed by next_id. `body` can be dereferenced here because content
        // was found in it. An unknown replyToId is not refused; the record then shows the quoted
        // message as deleted.
        Message message{.id = "n" + std::to_string(data.next_id++),
                        .channel_id = request.matches[2],
                        .content = *content,
                        .author = guild->current_member,
                        .created_at = now_text(),
                        .reply_to = text_at(*body, "replyToId"),
                        .thread_root = root,
                        .mentions = mentioned_in(*content)};
        // The flag is read only for replies and counts only as a JSON true; a missing key or the
        // text "true" leaves the reply in its thread.
        if (root) {
            const auto also = body->find("alsoInChannel");
            message.also_in_channel = also != body->end() && also->is_boolean() && also->get<bool>();
        }
        // Stored before the answer is built from the local copy, which stays good even if
        // push_back moves the stored messages.
        guild->messages.push_back(message);
        answer_json(response, 200, message_record(*guild, message));
    };
    api("POST", channel_path + "/messages",
        [write](R request, A response, Data& data) { write(request, response, data, std::nullopt); });
    api("POST", message_path + "/thread",
        [write](R request, A response, Data& data) { write(request, response, data, request.matches[3]); });
    api("GET", message_path + "/thread", [guild_or_404](R request, A response, Data& data) {
        Guild* guild = guild_or_404(data, request, response);
        if (!guild) return;
        const Message* root = find_message(*guild, request.matches[3]);
        if (!root) {
            answer_error(response, 404, "not_found", "no such message");
            return;
        }
        std::vector<Message> replies;
        for (const auto& m : guild->messages | std::views::reverse) {
            if (m.thread_root == root->id) replies.push_back(m);
        }
        // The page's items and cursor, the root and the viewer's state share one object, so a
        // later page repeats the last two.
        auto answer = page(
            replies, request, [](const Message& m) { return m.id; },
            [guild](const Message& m) { return message_record(*guild, m); });
        answer["root"] = message_record(*guild, *root);
        answer["viewer"] = viewer_record(*guild, root->id);
        answer_json(response, 200, answer);
    });
    api("PUT", channel_path + "/read", [guild_or_404](R request, A response, Data& data) {
        Guild* guild = guild_or_404(data, request, response);
        if (!guild) return;
        const auto body = body_of(request);
        const auto last = body ? text_at(*body, "lastReadMessageId") : std::nullopt;
        const auto channel = std::ranges::find(guild->channels, request.matches[2].str(), &Channel::id);
        // Both checks come before any change, so a refused request leaves the counts alone.
        if (!last || channel == guild->channels.end()) {
            answer_error(response, 400, "bad_request", "no such channel or message");
            return;
        }
        // Both counts drop to zero whichever message is named; the id is only remembered for the
        // channel.
        channel->unread = 0;
        channel->mentions = 0;
        guild->last_read[channel->id] = *last;
        response.status = 204;
    });
    // Setting or clearing twice has no further effect, because the count moves only when `me`
    // changes.
    const auto react = [guild_or_404](R request, A response, Data& data, bool on) {
        Guild* guild = guild_or_404(data, request, response);
        if (!guild) return;
        Message* message = find_message(*guild, request.matches[3]);
        if (!message) {
            answer_error(response, 404, "not_found", "no such message");
            return;
        }
        auto& reactions = message->reactions;
        const std::string key = request.matches[4];
        auto it = std::ranges::find(reactions, key, &Reaction::key);
        // A new reaction starts at 0 and not yet `me`, so the step below brings it to 1. Clearing
        // a reaction that does not exist inserts nothing and still answers 204.
        if (on && it == reactions.end()) it = reactions.insert(reactions.end(), Reaction{key, 0, false});
        if (it != reactions.end() && it->me != on) {
            it->count += on ? 1 : -1;
            it->me = on;
            // A reaction nobody holds is removed: set by this person alone it stands at 1, and
            // clearing it gives 0. The erase comes last because it invalidates `it`.
            if (it->count <= 0) reactions.erase(it);
        }
        response.status = 204;
    };
    api("PUT", message_path + "/reactions/([^/]+)",
        [react](R request, A response, Data& data) { react(request, response, data, true); });
    api("DELETE", message_path + "/reactions/([^/]+)",
        [react](R request, A response, Data& data) { react(request, response, data, false); });
}

}  // namespace loopback_world
