// What a client meets first: three servers whose details and messages hold the cases that are easy to
// map wrong (the person's own member, names to trim, channel kinds, room order, counts out of range,
// voice states without members, mentions, deleted and author-less messages, threads, odd times).
#include "loopback_world/world.h"

#include <algorithm>

#include "test_support/odd_names.h"

namespace loopback_world {
namespace {

Message message(std::string id, std::string channel, std::optional<std::string> author, std::string content,
                std::string created_at) {
    return {.id = std::move(id),
            .channel_id = std::move(channel),
            .content = std::move(content),
            .author = std::move(author),
            .created_at = std::move(created_at)};
}

Guild book_club() {
    Guild g{.id = "g-book", .name = "Book Club", .current_member = "c0"};
    g.members = {{"c0", "Ana no clube", "ana"}, {"a1f", "Lia", "lia"}, {"b2", "  Lia Reis  ", "liareis"},
                 {"d4", std::nullopt, "dora"},  {"e5", "   ", "edu"},  {"7f", "Fábio", "fabio"}};
    g.channels = {
        {.id = "general",
         .kind = "TEXT",
         .name = "geral",
         .topic = "Tudo sobre livros",
         .unread = 3,
         .mentions = 1},
        {.id = "random", .kind = "TEXT", .name = "aleatorio", .unread = -3},
        {.id = "flood", .kind = "TEXT", .name = "enxurrada", .unread = 5000000000},
        {.id = "lower", .kind = "text", .name = "minusculo"},
        {.id = "cased", .kind = "Voice", .name = "Voz errada"},
        {.id = "forum", .kind = "FORUM", .name = "forum"},
        {.id = "v-two", .kind = "VOICE", .name = "Sala 2", .position = 2},
        {.id = "v-lobby", .kind = "VOICE", .name = "Lobby", .position = 5, .default_voice = true},
        {.id = "v-one-a", .kind = "VOICE", .name = "Sala 1a", .position = 1},
        {.id = "v-one-b", .kind = "VOICE", .name = "Sala 1b", .position = 1},
    };
    g.voice = {
        {.channel_id = "v-lobby",
         .participants = 3,
         .live = 1,
         .members = std::vector<std::pair<std::string, bool>>{{"a1f", true}, {"c0", false}, {"99", false}}},
        {.channel_id = "v-one-a", .participants = 3, .live = 1},
        {.channel_id = "v-two", .participants = -2},
    };
    auto& m = g.messages;
    m.push_back(message("m1", "general", "b2", "Oi <@a1f> e <@c0>, começamos?", "2024-03-01T23:30:00Z"));
    m.back().mentions = {"a1f", "c0"};
    m.push_back(message("m2", "general", "c0", "Eu trago o café, @everyone", "2024-03-02T08:00:00+01:00"));
    m.back().mentions_everyone = true;
    m.push_back(message("m3", "general", "a1f", "isto foi apagado", "2024-03-02T08:01:00Z"));
    m.back().deleted = true;
    m.push_back(message("m4", "general", std::nullopt, "Lembrete do servidor: leitura até sexta",
                        "2024-03-02T09:00:00Z"));
    m.push_back(
        message("m5", "general", "d4", "Tokens que ficam: <@a1g> <@> <@a1f sem fim <@b3>", "quando der"));
    m.push_back(message("m6", "general", "e5", "Qual capítulo?", "2024-03-02T10:00:00Z"));
    m.back().reactions = {{"👍", 2, true}, {"🎉", 0, false}, {"😢", -1, false}, {"🔥", 9000000000, false}};
    m.push_back(message("m7", "general", "7f", "Abro uma conversa sobre o final", "2024-03-02T11:00:00Z"));
    m.push_back(message("t1", "general", "a1f", "O final foi corrido", "2024-03-02T11:05:00Z"));
    m.back().thread_root = "m7";
    m.push_back(message("t2", "general", "c0", "Concordo com <@a1f>", "2024-03-02T11:06:00Z"));
    m.back().thread_root = "m7";
    m.back().mentions = {"a1f"};
    m.push_back(message("m8", "general", "a1f", "Respondendo: sim, às oito", "2024-03-02T12:00:00Z"));
    m.back().reply_to = "m1";
    m.back().edited_at = "2024-03-02T12:01:00Z";
    m.back().mentions = {"c0"};
    m.push_back(message("r1", "random", "7f", "Alguém viu meu marcador?", "2024-03-01T10:00:00Z"));
    g.followed = {{.root_id = "m7", .last_read = "t1", .unread = 1, .mentions = 0}};
    return g;
}

Guild rpg() {
    // Lia is here too under another name: the first server read names her.
    Guild g{.id = "g-rpg", .name = "#rpg night", .current_member = "c1"};
    g.members = {{"c1", "Ana", "ana"}, {"a1f", "Lia Outra", "lia"}, {"f6", "Gui", "gui"}};
    g.channels = {{.id = "mesa", .kind = "TEXT", .name = "mesa", .unread = 1},
                  {.id = "v-mesa", .kind = "VOICE", .name = "Mesa de voz"}};
    g.voice_available = false;
    g.voice = {{.channel_id = "v-mesa",
                .participants = 2,
                .live = 0,
                .members = std::vector<std::pair<std::string, bool>>{{"f6", false}, {"a1f", false}}}};
    g.messages.push_back(message("p1", "mesa", "f6", "Sessão hoje às 21h", "2024-03-03T20:00:00Z"));
    return g;
}

Guild quiet() {
    Guild g{.id = "g-quiet", .name = "a - b", .current_member = "c2"};
    g.members = {{"c2", std::nullopt, "ana"}};
    g.channels = {{.id = "only", .kind = "TEXT", .name = "unico"}};
    return g;
}

}  // namespace

void fill_members(Data& data, std::size_t count) {
    for (Guild& guild : data.guilds) {
        for (std::size_t i = guild.members.size() + 1; guild.members.size() < count; ++i) {
            const std::string n = std::to_string(i);
            guild.members.push_back({"gen-" + n, "Member " + n, "member" + n});
        }
    }
}

void fill_channels(Data& data, std::size_t count) {
    for (Guild& guild : data.guilds) {
        for (std::size_t i = guild.channels.size() + 1; guild.channels.size() < count; ++i) {
            const std::string n = std::to_string(i);
            const bool voice = i % 2 == 0;
            guild.channels.push_back({.id = (voice ? "gen-voice-" : "gen-text-") + n,
                                      .kind = voice ? "VOICE" : "TEXT",
                                      .name = voice ? "Sala " + n : "canal-" + n,
                                      .position = static_cast<std::int64_t>(i)});
        }
    }
}

void rename_oddly(Data& data) {
    const auto& [letters, right_to_left, emoji] = test_support::kOddNames;
    // Short names for Home's sentences, whole in sight on the narrowest card: one person right to left
    // (first name "عبد") in both of the servers below, and one of emoji.
    const auto& in_a_sentence = test_support::kNamesInASentence;
    const Member sentence_person{"a5", in_a_sentence.person, "abd"};
    const auto rename = [](auto& list, std::string_view id, const char* name) {
        const auto found = std::ranges::find(list, id, [](const auto& entry) { return entry.id; });
        if (found != list.end()) found->name = name;
    };
    for (Guild& guild : data.guilds) {
        if (guild.id == "g-book") {
            rename(guild.members, "a1f", letters.text);  // live in the lobby; a thread's reply
            rename(guild.members, "b2", right_to_left.text);
            rename(guild.members, "7f", emoji.text);  // the thread's root
            rename(guild.channels, "random", letters.text);
            rename(guild.channels, "v-lobby", right_to_left.text);
            // A room whose card line opens with the right-to-left name: "عبد e 🎮🔥👾".
            guild.members.push_back(sentence_person);
            guild.members.push_back({"e6", in_a_sentence.emoji, "jogador"});
            guild.voice.push_back(
                {.channel_id = "v-one-b",
                 .participants = 2,
                 .members = std::vector<std::pair<std::string, bool>>{{"a5", false}, {"e6", false}}});
            // In the channel of 70 letters: a thread whose last reply is the 70-letter member's, and a
            // reply that quotes that member.
            auto& m = guild.messages;
            m.push_back(message("o1", "random", "b2", "Estava na estante", "2024-03-01T10:05:00Z"));
            m.back().thread_root = "r1";
            m.push_back(
                message("o2", "random", "a1f", "Peguei emprestado, desculpa", "2024-03-01T10:06:00Z"));
            m.back().thread_root = "r1";
            m.push_back(message("o3", "random", "a1f", "Devolvo amanhã", "2024-03-01T10:10:00Z"));
            m.push_back(message("o4", "random", "c0", "Sem pressa", "2024-03-01T10:12:00Z"));
            m.back().reply_to = "o3";
        } else if (guild.id == "g-rpg") {
            guild.name = letters.text;
        } else if (guild.id == "g-quiet") {
            // Named in Hebrew, and there that person mentions the signed-in one in a message still unread
            // (a channel nobody opens at sign-in): "For you" shows "عبد mencionou você" where
            // "מועדון הספר · #unico".
            guild.name = in_a_sentence.server;
            guild.members.push_back(sentence_person);
            const auto only = std::ranges::find(guild.channels, "only", &Channel::id);
            only->unread = 1;
            only->mentions = 1;
            guild.messages.push_back(
                message("q1", "only", "a5", "<@c2> trouxe o livro de volta?", "2024-03-04T09:00:00Z"));
            guild.messages.back().mentions = {"c2"};
        }
    }
}

Data seed() {
    Data data;
    data.guilds = {book_club(), rpg(), quiet()};
    return data;
}

}  // namespace loopback_world
