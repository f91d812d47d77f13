/*
 * Holds the score of the pack: a fixed table that maps a sound id to the notes that make it up. A
 * lookup hands the caller its own copy of the notes, and the renderer in main.cpp adds up those
 * that overlap, detunes their pitches for variants and places them in the stereo field. Loudness
 * is settled later, so a row fixes pitch, timing, timbre and balance but not the final level.
 */
#include "recipes.h"

#include <map>
#include <string>

namespace sound_synth {
namespace {

using T = Timbre;

// Pitches of the pack, around A4.
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.26, F5 = 698.46, G5 = 783.99, A5 = 880.0, B5 = 987.77;
// In hertz, rounded: C6 is exactly twice C5, while E6 is 1318.5 against 2 * 659.26 = 1318.52.
constexpr double C6 = 1046.5, E6 = 1318.5, G6 = 1568.0;
// Rows also derive pitches from these: B4 * 1.06 is about 523.5 Hz, roughly a semitone up, and E4
// * 2 is 659.26 Hz, the same as E5.
constexpr double G4 = 392.0, A4 = 440.0, B4 = 493.88, E4 = 329.63, D4 = 293.66, C4 = 261.63;

// A click is pure noise, so its pitch stays 0. Only the ratio of gains within a row matters, since
// mastering rescales the whole file. A note running past the manifest's duration is cut: entrar
// needs 0.12 + 0.55 s, that is 670 ms. Notes of one file share a noise source, so swapping a click
// and a wood note that start together changes the samples. The transparent std::less<> lets find
// take a string_view without building a string.
const std::map<std::string, std::vector<Note>, std::less<>>& recipes() {
    static const std::map<std::string, std::vector<Note>, std::less<>> table{
        {"assinatura",
         {{0.0, C5, 1.3, 1.0, T::Bell}, {0.08, G5, 1.2, 0.7, T::Bell}, {0.16, E6, 1.1, 0.4, T::Bell}}},
        {"assinatura-longa",
         {{0.0, C5, 2.4, 1.0, T::Bell},
          {0.2, E5, 2.2, 0.6, T::Bell},
          {0.4, G5, 2.0, 0.6, T::Bell},
          {0.6, C6, 1.8, 0.5, T::Bell},
          {1.0, G5, 1.5, 0.4, T::Bell},
          {0.0, C4, 2.5, 0.3, T::Soft}}},
        {"entrar", {{0.0, G4, 0.5, 0.8, T::Wood}, {0.12, D5, 0.55, 1.0, T::Bell}}},
        {"sair", {{0.0, D5, 0.45, 1.0, T::Bell}, {0.12, G4, 0.45, 0.8, T::Wood}}},
        {"reconectando", {{0.0, A4, 0.3, 0.8, T::Soft}, {0.4, A4, 0.45, 0.8, T::Soft}}},
        {"reconectado", {{0.0, A4, 0.35, 0.7, T::Wood}, {0.15, E5, 0.45, 1.0, T::Bell}}},
        {"conexao-perdida",
         {{0.0, E5, 0.5, 1.0, T::Bell}, {0.25, C5, 0.7, 0.9, T::Bell}, {0.3, E4, 0.6, 0.5, T::Soft}}},
        {"mutar", {{0.0, 0, 0.01, 0.6, T::Click}, {0.0, A4, 0.18, 1.0, T::Wood}}},
        {"desmutar", {{0.0, 0, 0.01, 0.6, T::Click}, {0.0, B4 * 1.06, 0.18, 1.0, T::Wood}}},
        {"ensurdecer", {{0.0, 0, 0.01, 0.5, T::Click}, {0.0, E4, 0.26, 1.0, T::Wood}}},
        {"reativar-audio", {{0.0, 0, 0.01, 0.5, T::Click}, {0.0, A4 * 1.06, 0.26, 1.0, T::Wood}}},
        {"camera-ligar", {{0.0, 0, 0.02, 1.0, T::Click}, {0.06, E5, 0.18, 0.6, T::Wood}}},
        {"camera-desligar", {{0.0, 0, 0.02, 1.0, T::Click}, {0.06, C5, 0.18, 0.6, T::Wood}}},
        {"falando-mutado", {{0.0, D5, 0.15, 1.0, T::Soft}, {0.2, D5, 0.15, 1.0, T::Soft}}},
        {"ptt-liga", {{0.0, 0, 0.008, 1.0, T::Click}, {0.0, G5, 0.12, 0.5, T::Wood}}},
        {"ptt-desliga", {{0.0, 0, 0.008, 1.0, T::Click}, {0.0, D5, 0.12, 0.5, T::Wood}}},
        {"transmitir",
         {{0.0, C5, 0.7, 0.8, T::Bell}, {0.1, E5, 0.7, 0.8, T::Bell}, {0.2, G5, 0.65, 1.0, T::Bell}}},
        {"transmitir-fim",
         {{0.0, G5, 0.6, 1.0, T::Bell}, {0.1, E5, 0.6, 0.8, T::Bell}, {0.2, C5, 0.55, 0.8, T::Bell}}},
        {"transmitir-pausar",
         {{0.0, 0, 0.01, 0.6, T::Click}, {0.0, F5, 0.2, 0.8, T::Wood}, {0.08, D5, 0.16, 0.6, T::Wood}}},
        {"transmitir-retomar",
         {{0.0, 0, 0.01, 0.6, T::Click}, {0.0, D5, 0.2, 0.8, T::Wood}, {0.08, F5, 0.16, 0.6, T::Wood}}},
        {"ao-vivo", {{0.0, E5, 0.45, 1.0, T::Bell}, {0.1, B5, 0.4, 0.6, T::Bell}}},
        {"ao-vivo-fim", {{0.0, B5, 0.4, 0.6, T::Bell}, {0.1, E5, 0.4, 1.0, T::Bell}}},
        {"espia", {{0.0, A5, 0.3, 1.0, T::Bell}, {0.12, A5, 0.3, 0.7, T::Bell}}},
        {"espectador-entrou", {{0.0, G5, 0.35, 1.0, T::Bell}}},
        {"espectador-saiu", {{0.0, D5, 0.35, 1.0, T::Bell}}},
        {"alguem-entrou", {{0.0, C6, 0.45, 1.0, T::Bell}, {0.06, G6, 0.35, 0.35, T::Bell}}},
        {"alguem-saiu", {{0.0, G5, 0.45, 1.0, T::Bell}, {0.06, D5, 0.35, 0.35, T::Bell}}},
        {"alguem-entrou-discreto", {{0.0, C6, 0.26, 1.0, T::Soft}}},
        {"alguem-saiu-discreto", {{0.0, G5, 0.26, 1.0, T::Soft}}},
        {"mensagem", {{0.0, E5, 0.25, 1.0, T::Bell}, {0.09, A5, 0.25, 0.8, T::Bell}}},
        {"mencao",
         {{0.0, E5, 0.3, 1.0, T::Bell}, {0.09, A5, 0.3, 0.8, T::Bell}, {0.18, E6, 0.3, 0.6, T::Bell}}},
        // The loops: every tone has died away well before the cycle ends, so the seam is silent.
        {"chamada",
         {{0.0, A5, 0.5, 1.0, T::Bell},
          {0.0, E5, 0.5, 0.6, T::Bell},
          {0.35, A5, 0.5, 1.0, T::Bell},
          {0.35, E5, 0.5, 0.6, T::Bell}}},
        {"chamando", {{0.0, E5, 0.6, 1.0, T::Soft}, {0.0, B5, 0.5, 0.3, T::Bell}}},
        {"confirmacao", {{0.0, C5, 0.25, 0.8, T::Wood}, {0.1, G5, 0.25, 1.0, T::Bell}}},
        {"aviso", {{0.0, A4, 0.4, 1.0, T::Bell}, {0.15, A4, 0.3, 0.7, T::Bell}}},
        {"erro",
         {{0.0, E4 * 2, 0.2, 1.0, T::Wood},
          {0.12, C4 * 2, 0.28, 1.0, T::Wood},
          {0.12, D4, 0.28, 0.4, T::Soft}}},
    };
    // The table is built on the first call and lives until the program ends, so the reference
    // stays valid across calls.
    return table;
}

}  // namespace

std::optional<std::vector<Note>> recipe(std::string_view id) {
    const auto& table = recipes();
    const auto it = table.find(id);
    // On this result main prints the id and returns 1, so a new sound in the manifest needs a row
    // here.
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace sound_synth
