#pragma once
// Which answers of a drill count and how the opponent replies, over the candidates table of a
// position: a candidate counts when the players of the chosen strength band played it in at
// least a share of their games there (with at least a few games), or when the user marked it
// with a good annotation; a move marked bad never counts, however often it was played. The
// opponent's reply is drawn with the frequencies of the same band.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "workspace/CandidatesTable.h"

namespace kessaro {

enum class TDrillBand { Pro, Strong, All, Category };

struct TBandChoice {
  TDrillBand Band = TDrillBand::Pro;
  int Category = 0;  // with TDrillBand::Category: a TStatCategory
  // Bit c set: category c counts for the band.
  std::uint8_t Mask() const;
};

// "pro", "strong", "all" or a category's name ("Ama Dan", "kyu"), case and spaces ignored.
std::optional<TBandChoice> ParseBand(const std::string& text);
std::string BandName(const TBandChoice& band);

struct TAnswerRules {
  TBandChoice Band;
  int SharePerMille = 100;  // 10 %
  std::uint64_t MinGames = 3;
};

enum class TAnnotationVerdict { None, Good, Bad };
// Joseki, Good Move, Suji, Tesuji, Very Good Move, Critical Good Move count as good; Critical
// Bad Move, Very Bad Move, Bad Move, Doubtful Move, Questionable, Hamete as bad.
TAnnotationVerdict VerdictOfMoveAnnotation(std::uint8_t moveAnnotation);

struct TGoodAnswer {
  TBoardPoint Point = 0;  // in the tree's coordinates
  std::string Move;       // "D16" as the net window shows it
  std::uint64_t Games = 0;
  int SharePerMille = 0;   // of the band's games at the position
  bool Annotated = false;  // counts by its good annotation
};

struct TAnswerSet {
  std::vector<TGoodAnswer> Good;  // most played first
  std::uint64_t BandGames = 0;
  bool Counts(TBoardPoint point) const;
};

std::uint64_t BandGames(const TCandidateRow& row, std::uint8_t mask);
TAnswerSet GoodAnswers(const std::vector<TCandidateRow>& rows, const TAnswerRules& rules);

// The drills' random numbers: a fixed engine, so that a seed repeats everywhere.
class TDrillRandom {
 public:
  explicit TDrillRandom(std::uint64_t seed) : engine_(seed) {}
  // Uniform in 0 .. n-1 (n > 0), without modulo bias.
  std::uint64_t Below(std::uint64_t n);

 private:
  std::mt19937_64 engine_;
};

// The row the opponent answers with, drawn by the band's games of each row; -1 when the band
// played none of them.
int DrawReply(const std::vector<TCandidateRow>& rows, std::uint8_t mask, TDrillRandom& random);

}  // namespace kessaro
