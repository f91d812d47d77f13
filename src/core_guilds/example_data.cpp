/*
 * Builds the example community in memory: fixed people, servers and messages, or variants with a
 * generated first channel or without servers. The public builders start from the same demo state,
 * change it where needed and hand the shared, locked state to an ExampleSource. Generated messages
 * come from a generator with a fixed seed, so the order of its draws decides their content. The
 * day words put into the demo times are read back by written_on.
 */
#include "core_guilds/example_data.h"

#include <string>
#include <utility>

#include "core_guilds/calendar_date.h"
#include "core_guilds/example_texts.h"

namespace core_guilds {
namespace {

namespace t = example_texts;

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kFirstSampleMinute = 9 * 60;
constexpr std::string_view kSamplePersonPrefix = "sample-";
// The weekday words of the time texts, 0 for Sunday.
constexpr std::pair<std::string_view, unsigned> kWeekdays[] = {{t::kFriday, 5}, {t::kSunday, 0}};

Person person(const t::PersonText& p) {
    return Person(p.id, p.name);
}

Server server(const t::ServerText& s, std::initializer_list<std::string_view> members) {
    auto out = Server(s.id, s.name, s.initials).with_members(members);
    out.mascot_text = std::string(s.mascot);
    return out;
}

Room room(const t::RoomText& r, std::initializer_list<RoomMember> people = {}) {
    Room out(r.id, r.name);
    out.people = people;
    return out;
}

RoomMember member(const t::PersonText& p, bool microphone, bool live) {
    return {PersonId(p.id), microphone, live};
}

// The unread number is stored as given and not counted from the messages: the general gaming
// channel has 3 with three unread messages, the general study channel 5 with one.
Channel channel(const t::ChannelText& c, std::uint32_t unread = 0) {
    Channel out(c.name, c.topic);
    out.unread = unread;
    return out;
}

Message message(std::string_view id, const t::PersonText& author, std::string_view time,
                std::string_view text) {
    return Message(id, author.id, time, text);
}

std::string older(std::string_view day, std::string_view clock) {
    // written_on splits at this same comma and space, so the two must change together.
    return std::string(day) + ", " + std::string(clock);
}

// Generated people and message authors both get their ids here, so an author finds its person as
// long as both count over kSampleNames.
std::string sample_person_id(std::uint64_t index) {
    return std::string(kSamplePersonPrefix) + std::to_string(index);
}

// Minutes since midnight as "hh:mm".
std::string clock_text(int minutes) {
    // Pads to two places: 545 minutes become 9 and 5, hence 09:05.
    const auto two_digits = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return two_digits(minutes / 60) + ":" + two_digits(minutes % 60);
}

std::vector<Person> demo_people() {
    return {person(t::kUser),  person(t::kLucas),    person(t::kBeatriz),
            person(t::kCaio),  person(t::kDaniela),  person(t::kElisa),
            person(t::kFabio), person(t::kGabriela), person(t::kHeitor)};
}

std::vector<Server> demo_servers() {
    const auto u = t::kUser.id;
    auto gaming = server(t::kGaming, {u, t::kLucas.id, t::kBeatriz.id, t::kCaio.id, t::kDaniela.id,
                                      t::kElisa.id, t::kHeitor.id});
    gaming.rooms = {room(t::kMainRoom, {member(t::kLucas, true, true), member(t::kBeatriz, true, true),
                                        member(t::kCaio, false, false), member(t::kDaniela, true, false)}),
                    room(t::kGameRoom)};
    gaming.channels = {channel(t::kGamingGeneral, 3), channel(t::kClips), channel(t::kNotices),
                       channel(t::kMemes)};

    auto studio = server(t::kStudio, {u, t::kFabio.id, t::kGabriela.id, t::kHeitor.id});
    studio.rooms = {room(t::kMainRoom, {member(t::kFabio, true, false), member(t::kGabriela, false, false)}),
                    room(t::kReviewRoom)};
    studio.channels = {channel(t::kStudioGeneral), channel(t::kDesign, 2), channel(t::kDeliveries)};

    auto family = server(t::kFamily, {u, t::kElisa.id});
    family.rooms = {room(t::kMainRoom)};
    family.channels = {channel(t::kFamilyGeneral)};

    auto study = server(t::kStudy, {u, t::kHeitor.id, t::kGabriela.id});
    study.rooms = {room(t::kMainRoom)};
    study.channels = {channel(t::kStudyGeneral, 5), channel(t::kReferences)};

    return {std::move(gaming), std::move(studio), std::move(family), std::move(study)};
}

std::vector<Message> gaming_general_messages() {
    auto m1 = message("m1", t::kLucas, "20:41", t::kM1);
    auto m2 = message("m2", t::kBeatriz, "20:42", t::kM2);
    m2.reactions = {{std::string(t::kLaughter), 3, false}, {std::string(t::kTearsOfJoy), 1, false}};
    auto m3 = message("m3", t::kDaniela, "20:42", t::kM3);
    m3.reactions = {{std::string(t::kApproval), 2, false}};
    auto m4 = message("m4", t::kDaniela, "20:43", t::kM4);
    // Thread replies live inside their root message and are absent from the channel's own list,
    // unlike m5 below, which stays in the list and only points to m1.
    m4.replies = {message("f1", t::kCaio, "20:44", t::kF1), message("f2", t::kLucas, "20:45", t::kF2),
                  message("f3", t::kBeatriz, "20:46", t::kF3), message("f4", t::kDaniela, "20:47", t::kF4)};
    auto m5 = message("m5", t::kCaio, "20:50", t::kM5);
    m5.reply_to = MessageId("m1");
    auto m6 = message("m6", t::kLucas, "21:04", t::kM6);
    m6.unread = true;
    auto m7 = message("m7", t::kBeatriz, "21:05", t::kM7);
    m7.unread = true;
    m7.mentions_me = true;
    auto m8 = message("m8", t::kCaio, "21:06", t::kM8);
    m8.unread = true;
    m8.edited = true;
    m8.reactions = {{std::string(t::kPlusOne), 1, false}};
    return {m1, m2, m3, m4, m5, m6, m7, m8};
}

std::map<ChannelKey, std::vector<Message>> demo_messages() {
    const auto key = [](const t::ServerText& s, const t::ChannelText& c) {
        // The channel's name serves as its id here, so the messages are found only while the
        // Channel objects carry that same id.
        return ChannelKey{ServerId(s.id), ChannelId(c.name)};
    };
    auto c2 = message("c2", t::kElisa, older(t::kYesterday, "23:12"), t::kC2);
    c2.reactions = {{std::string(t::kTrophy), 4, false}};
    auto a1 = message("a1", t::kLucas, older(t::kFriday, "19:00"), t::kA1);
    a1.reactions = {{std::string(t::kPlusOne), 4, false}};
    auto d2 = message("d2", t::kFabio, "16:31", t::kD2);
    d2.unread = true;
    auto d3 = message("d3", t::kGabriela, "16:32", t::kD3);
    d3.unread = true;
    auto t1 = message("t1", t::kHeitor, "18:40", t::kT1);
    t1.unread = true;
    // Quiet channels get an empty list; ExampleSource::messages answers alike for an empty list
    // and a missing one.
    return {
        {key(t::kGaming, t::kGamingGeneral), gaming_general_messages()},
        {key(t::kGaming, t::kClips), {message("c1", t::kDaniela, older(t::kYesterday, "23:10"), t::kC1), c2}},
        {key(t::kGaming, t::kNotices), {a1}},
        {key(t::kGaming, t::kMemes), {}},
        {key(t::kStudio, t::kStudioGeneral), {message("l1", t::kFabio, "10:02", t::kL1)}},
        {key(t::kStudio, t::kDesign), {message("d1", t::kGabriela, "16:20", t::kD1), d2, d3}},
        {key(t::kStudio, t::kDeliveries), {}},
        {key(t::kFamily, t::kFamilyGeneral), {message("g1", t::kElisa, older(t::kSunday, "12:15"), t::kG1)}},
        {key(t::kStudy, t::kStudyGeneral), {t1}},
        {key(t::kStudy, t::kReferences), {}},
    };
}

std::shared_ptr<LockedExampleState> demo_state() {
    auto locked = std::make_shared<LockedExampleState>();
    auto& state = locked->state;
    state.people = demo_people();
    state.servers = demo_servers();
    state.me = PersonId(t::kUser.id);
    state.messages = demo_messages();
    return locked;
}

}  // namespace

std::optional<CalendarDate> written_on(std::string_view time, CalendarDate today) {
    // Text without this separator is a bare clock time. An unknown day word also ends in nullopt,
    // at the bottom.
    const auto comma = time.find(", ");
    if (comma == std::string_view::npos) return std::nullopt;
    const auto word = time.substr(0, comma);
    if (word == t::kYesterday) return day_before(today);
    for (const auto& [name, number] : kWeekdays) {
        // The result lies between 1 and 7, so today itself is not named. On a Wednesday (3),
        // Friday (5) gives (3 + 6 - 5) % 7 + 1 = 5 days back; on a Friday it gives 7, the one a
        // week ago. Adding 6 before subtracting keeps the unsigned value from dropping below zero.
        if (word == name) return days_before(today, static_cast<int>((weekday(today) + 6 - number) % 7 + 1));
    }
    return std::nullopt;
}

// Shifts and xors would keep a state of 0 at 0 for good, so the seed must be something else.
std::uint64_t SampleGenerator::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_;
}

// `n` is a divisor and must not be 0. The product wraps at 64 bits and is not stored, so the next
// step goes on from the unmultiplied state.
std::uint64_t SampleGenerator::below(std::uint64_t n) {
    return (next() * kMultiplier) % n;
}

// One generator serves the clock, the sentence count, the sentences and the author, in that order
// for each message. Adding, dropping or moving a draw changes what follows. No draw depends on
// `count`, so a smaller sample equals the beginning of a larger one.
std::vector<Message> generate_sample_messages(std::uint64_t count) {
    SampleGenerator random;
    std::vector<Message> out;
    out.reserve(count);
    int clock = kFirstSampleMinute;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Moves on by 0 to 2 minutes and wraps at midnight: 1439 plus 2 gives 1, shown as 00:01.
        clock = static_cast<int>((clock + random.below(3)) % kMinutesPerDay);
        const auto d = random.below(10);
        std::uint64_t sentences = 1;
        // Seven values of ten leave one sentence and two give two; 0 takes a further raw step,
        // whose low two bits give 3 to 6.
        if (d == 1 || d == 2) {
            sentences = 2;
        } else if (d == 0) {
            sentences = (random.next() & 3) + 3;
        }
        std::string text;
        for (std::uint64_t s = 0; s < sentences; ++s) {
            if (s > 0) text += ' ';
            text += t::kSampleSentences[random.below(t::kSampleSentences.size())];
        }
        const auto author = sample_person_id(random.below(t::kSampleNames.size()));
        out.emplace_back("h" + std::to_string(i), author, clock_text(clock), text);
    }
    return out;
}

std::shared_ptr<ExampleSource> build_example_data() {
    return std::make_shared<ExampleSource>(demo_state());
}

std::shared_ptr<ExampleSource> example_with_messages(std::uint64_t count) {
    auto locked = demo_state();
    {
        const std::lock_guard lock(locked->mutex);
        auto& state = locked->state;
        for (std::size_t i = 0; i < t::kSampleNames.size(); ++i) {
            state.people.emplace_back(sample_person_id(i), t::kSampleNames[i]);
        }
        if (!state.servers.empty() && !state.servers.front().channels.empty()) {
            const auto& first = state.servers.front();
            const ChannelKey channel{first.id, first.channels.front().id};
            // The stored list has to go, because ExampleSource::threads reads it without asking
            // whether the channel is generated and would still show the demo's threads and
            // mentions.
            state.messages.erase(channel);
            // Only the count is kept. The messages are made on request, and the empty second field
            // is filled with the last text when that is first needed.
            state.generated[channel] = {count, std::nullopt};
        }
    }
    return std::make_shared<ExampleSource>(std::move(locked));
}

std::shared_ptr<ExampleSource> example_without_servers() {
    auto locked = demo_state();
    {
        const std::lock_guard lock(locked->mutex);
        auto& state = locked->state;
        state.servers.clear();
        // The user must stay in the list, because state.me still names that id.
        std::erase_if(state.people, [](const Person& p) { return p.id.text() != t::kUser.id; });
        state.messages.clear();
    }
    return std::make_shared<ExampleSource>(std::move(locked));
}

}  // namespace core_guilds
