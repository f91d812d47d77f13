/*
 * Holds ids, display names and sentences as compile-time constants. They are views of string
 * literals, so they stay valid for the whole run and need no allocation. Small records tie an id
 * to what is shown for it, and the constants are inline, so all including files share one object
 * for each. The roles of the room script are references to people declared above them, which is
 * why the people must come first.
 */
#pragma once

#include <array>
#include <string_view>

// Every text of the built-in example community, in Brazilian Portuguese, in
// one place. The data set and the tests read these names, never the words.
namespace core_guilds::example_texts {

// Filled by position, id first. The ids below are plain ASCII while names may carry accents, so
// rewording a name leaves lookups by id untouched.
struct PersonText {
    std::string_view id;
    std::string_view name;
};
// All four fields have the same type and are filled by position, so two swapped texts still
// compile. In kGaming, "jogatina" is the id, "Jogatina" the name, "JG" the initials and "pipoca"
// the mascot.
struct ServerText {
    std::string_view id;
    std::string_view name;
    std::string_view initials;
    std::string_view mascot;
};
// The same shape as PersonText but a type of its own, so a person cannot be passed where a room's
// texts are expected.
struct RoomText {
    std::string_view id;
    std::string_view name;
};
// Has no separate id field, unlike the records above, so rewording a channel's name also changes
// the id it is found by.
struct ChannelText {
    std::string_view name;  // also the channel's id
    std::string_view topic;
};

// People, in display order. The user is found by this id everywhere.
inline constexpr PersonText kUser{"voce", "Você"};
inline constexpr PersonText kLucas{"lucas", "Lucas Andrade"};
inline constexpr PersonText kBeatriz{"beatriz", "Beatriz Lima"};
inline constexpr PersonText kCaio{"caio", "Caio Moreira"};
inline constexpr PersonText kDaniela{"daniela", "Daniela Ferreira"};
inline constexpr PersonText kElisa{"elisa", "Elisa Rocha"};
inline constexpr PersonText kFabio{"fabio", "Fábio Nunes"};
inline constexpr PersonText kGabriela{"gabriela", "Gabriela Souza"};
inline constexpr PersonText kHeitor{"heitor", "Heitor Campos"};

// The room script's cast: the two speakers and the visitor who drops in.
inline constexpr const PersonText& kFirstSpeaker = kDaniela;
// A reference, not a copy: kSecondSpeaker.id is "lucas" because kLucas says so. Pointing it at
// another person recasts the role for all code that uses this name.
inline constexpr const PersonText& kSecondSpeaker = kLucas;
inline constexpr const PersonText& kVisitor = kElisa;

// Servers, in display order.
inline constexpr ServerText kGaming{"jogatina", "Jogatina", "JG", "pipoca"};
// The id is the name in lower case without accents and with a hyphen for the space: "Estúdio
// Traço" gives "estudio-traco".
inline constexpr ServerText kStudio{"estudio-traco", "Estúdio Traço", "ET", "fone"};
inline constexpr ServerText kFamily{"familia", "Família", "FA", "cachecol"};
inline constexpr ServerText kStudy{"turma-do-vestibular", "Turma do Vestibular", "TV", "capacete"};

// Every server's first room and first channel share these.
inline constexpr RoomText kMainRoom{"sala-principal", "Sala principal"};
inline constexpr RoomText kGameRoom{"sala-de-jogo", "Sala de jogo"};
inline constexpr RoomText kReviewRoom{"sala-de-revisao", "Sala de revisão"};

inline constexpr ChannelText kGamingGeneral{"geral", "Papo livre entre uma partida e outra"};
inline constexpr ChannelText kClips{"clipes", "As melhores jogadas da semana"};
inline constexpr ChannelText kNotices{"avisos", "Horários das jogatinas e regras do servidor"};
inline constexpr ChannelText kMemes{"memes", ""};
// Four channels are named "geral", so a channel id is not unique across servers. Message lists
// must be looked up by ChannelKey, which pairs it with the server's id.
inline constexpr ChannelText kStudioGeneral{"geral", ""};
inline constexpr ChannelText kDesign{"design", "Rascunhos, telas e revisões"};
inline constexpr ChannelText kDeliveries{"entregas", ""};
inline constexpr ChannelText kFamilyGeneral{"geral", ""};
inline constexpr ChannelText kStudyGeneral{"geral", ""};
// The accented letter is part of the id as well, so "referencias" would not match it.
inline constexpr ChannelText kReferences{"referências", ""};

// Day words of older messages' time texts.
inline constexpr std::string_view kYesterday = "ontem";
inline constexpr std::string_view kFriday = "sexta";
inline constexpr std::string_view kSunday = "domingo";

// Reaction keys of the demo messages.
inline constexpr std::string_view kLaughter = "kkkk";
inline constexpr std::string_view kApproval = "boa";
inline constexpr std::string_view kPlusOne = "+1";
// One code point, but four bytes in UTF-8, so size() on this key does not give the number of
// characters.
inline constexpr std::string_view kTearsOfJoy = "\U0001F602";
inline constexpr std::string_view kTrophy = "\U0001F3C6";

// Message texts, by message id.
inline constexpr std::string_view kM1 = "Alguém viu o clipe que eu mandei ontem?";
inline constexpr std::string_view kM2 = "Vi sim, aquela virada no fim foi demais";
inline constexpr std::string_view kM3 = "Jogada da semana, fácil";
inline constexpr std::string_view kM4 = "Quem joga hoje à noite?";
inline constexpr std::string_view kF1 = "Eu topo, depois das nove";
inline constexpr std::string_view kF2 = "Tô dentro";
inline constexpr std::string_view kF3 = "Só se for uma partida rápida";
// Mentions the room of kMainRoom in running text, as kM6 does. Renaming the room does not change
// either sentence.
inline constexpr std::string_view kF4 = "Fechado, às nove na sala principal";
inline constexpr std::string_view kM5 = "Foi o melhor da semana, manda mais";
inline constexpr std::string_view kM6 = "Abri a transmissão na sala principal, colem lá";
// The mention spells out kUser's name as plain text, so a change of that name has to be repeated
// here.
inline constexpr std::string_view kM7 = "@Você vem jogar com a gente?";
inline constexpr std::string_view kM8 = "Quem chegar por último escolhe o mapa";
inline constexpr std::string_view kC1 = "Olha essa defesa no último segundo";
inline constexpr std::string_view kC2 = "Campeonato ganho com essa aqui";
inline constexpr std::string_view kA1 = "Jogatina oficial toda sexta às 20h";
inline constexpr std::string_view kL1 = "Bom dia, time! Café e revisão às dez";
inline constexpr std::string_view kD1 = "Subi a nova versão da tela inicial";
inline constexpr std::string_view kD2 = "Gostei, mas o contraste do botão está baixo";
inline constexpr std::string_view kD3 = "Ajustei o contraste, deem uma olhada";
inline constexpr std::string_view kG1 = "Almoço de domingo confirmado na casa da vó";
inline constexpr std::string_view kT1 = "Simulado de matemática amanhã às oito";

// The people and sentences of the many-messages data set.
inline constexpr std::array<std::string_view, 12> kSampleNames = {
    "Ana Ribeiro",   "Bruno Teixeira",   "Carla Mendes",    "Diego Barros",
    "Eduarda Pires", "Felipe Cardoso",   "Giovana Martins", "Henrique Dias",
    "Isabela Costa", "João Albuquerque", "Larissa Prado",   "Mateus Vieira",
};
// The size is fixed by hand: a 25th sentence would not compile, but removing one would, leaving an
// empty view at the end. 24 is a multiple of the 12 names, so stepping through both lists with one
// wrapping counter would tie each sentence to a single name, for example index 13 always to name
// 1.
inline constexpr std::array<std::string_view, 24> kSampleSentences = {
    "Bom dia, pessoal!",
    "Alguém já começou a tarefa?",
    "Vou chegar um pouco atrasado.",
    "Que partida foi aquela ontem!",
    "Concordo totalmente.",
    "Manda o link, por favor.",
    "Acho que o servidor caiu.",
    "Agora voltou a funcionar.",
    "Quem vai hoje à noite?",
    "Fechado, estou dentro.",
    "Depois eu vejo isso com calma.",
    "Valeu pela ajuda!",
    "Essa música é muito boa.",
    "Vamos marcar para sábado?",
    "Não consigo entrar na sala.",
    "Tenta reiniciar o aplicativo.",
    "Olha que foto incrível.",
    "Hoje o trânsito está terrível.",
    "Parabéns pelo projeto!",
    "Alguém tem o resumo da aula?",
    "Estou sem microfone hoje.",
    "Já volto, vou pegar um café.",
    "Boa noite a todos.",
    "Amanhã a gente continua.",
};

}  // namespace core_guilds::example_texts
