// Names of the entries of the Strings text document, which addresses an entry by its
// position: the values are those positions and never change.
#pragma once

#include <cstddef>

namespace hd {

enum class TextId : std::size_t {
    ChannelListTitle = 0,  // lobby: channel-list title
    ChannelExpBonus = 1,  // lobby channel button: experience bonus, {0} = bonus in percent
    MainTab = 2,  // lobby: menu tab caption, main page
    ShopTab = 3,  // lobby: menu tab caption, shop page
    SettingsTab = 4,  // lobby: menu tab caption and settings page title
    SoundButton = 5,  // settings: sound button
    StatusButton = 6,  // settings: status button
    ContactButton = 7,  // settings: contact button
    RateButton = 8,  // settings: rating button
    SocialButton = 9,  // settings: social page button
    LeaderboardButton = 10,  // settings: leaderboard button
    AchievementsButton = 11,  // settings: achievements button
    StatusName = 12,  // status: name title
    StatusAccountLevel = 13,  // status: account level title
    StatusWinRate = 14,  // status: win rate title
    StatusPlayTime = 15,  // status: play time title
    StatusBestPayout = 16,  // status: best single-match payout title
    StatusHighestStage = 17,  // status: highest stage title
    StatusBestHand = 18,  // status: highest combined hand title
    BaseIncomeCaption = 19,  // game screen: income preview, base income caption
    StreakBonusCaption = 20,  // game screen: income preview, streak bonus caption
    PrepareHands = 21,  // game screen: situation line and notice at the start of a preparation phase
    BattlePickCard = 22,  // game screen: situation line in the battle phase (manual battle)
    SkipPreparation = 23,  // game screen: skip-preparation button
    StartAutoBattle = 24,  // game screen: start auto battle button
    StopAutoBattle = 25,  // game screen: stop auto battle button
    OpenStore = 26,  // game screen: open-store button
    SellButton = 27,  // game screen: sell button
    BuyExpButton = 28,  // game screen: buy experience button
    RefreshStore = 29,  // game screen: store refresh button
    AdvertRefresh = 30,  // game screen: advert refresh caption
    PreparationTimeOver = 31,  // game screen: notice when the preparation time is over
    StageWonBy = 32,  // stage result notice: stage won, {0} = winner's name
    StageDrawn = 33,  // stage result notice: stage drawn
    HandSlotsHint = 34,  // game screen: hint on the hand slots
    SpareMyHands = 35,  // spare caption (not addressed by any screen yet): the player's hand row
    SpareBench = 36,  // spare caption (not addressed by any screen yet): the bench of draw slots
    SpareOpponent = 37,  // spare caption (not addressed by any screen yet): the opponent's hand row
    MergeGridHint = 38,  // game screen: hint on the merge grid
    ExitTitle = 39,  // exit popup: title
    ExitDescription = 40,  // exit popup: description (shown in the match and in the lobby)
    ExitConfirm = 41,  // exit popup: confirm button
    ExitCancel = 42,  // exit popup: cancel button
    SpareMergePrice = 43,  // spare caption (not addressed by any screen yet): merge price
    CombineButton = 44,  // game screen: combine button
    HandRankingsTitle = 45,  // combination list: title
    HandRankingPair = 46,  // combination list: row 0, Pair
    HandRankingTwoPair = 47,  // combination list: row 1, 2 Pair
    HandRankingTriple = 48,  // combination list: row 2, Triple
    HandRankingStraight = 49,  // combination list: row 3, Straight
    HandRankingFlush = 50,  // combination list: row 4, Flush
    HandRankingFullHouse = 51,  // combination list: row 5, FullHouse
    HandRankingFourCard = 52,  // combination list: row 6, FourCard
    HandRankingStraightFlush = 53,  // combination list: row 7, STFlush
    ResultTitle = 54,  // result screen: title
    ResultPayout = 55,  // result screen: title of the gold paid or charged
    ResultRemainingHp = 56,  // result screen: title of the remaining hit points
    ResultCardScore = 57,  // result screen: title of the card factor
    ResultGoldEarned = 58,  // result screen: title of the gold earned in the match
    ResultLevelBonus = 59,  // result screen: title of the level bonus
    ResultToLobby = 60,  // result screen: exit button
    TapToContinue = 61,  // spare caption (not addressed by any screen yet): continue prompt
    StageNumber = 62,  // game screen stage label and status highest stage, {0} = stage number
    AutoBattleRunning = 63,  // game screen: situation line in the battle phase (auto battle)
    LevelUpTitle = 64,  // level-up popup: title, {0} = account level
    LevelUpDescription = 65,  // level-up popup: description
    InterestCaption = 66,  // game screen: income preview, interest caption
    NotEnoughGold = 67,  // notice: not enough gold in the match
    ChannelClosed = 68,  // lobby notice: the player's gold does not allow this channel
    NoEmptyDrawSlot = 69,  // notice: no empty draw slot
    JokerChoiceMissing = 70,  // joker editor notice: suit or number not chosen
    RenameTitle = 71,  // rename popup: title
    RenameSubtitle = 72,  // rename popup: subtitle
    RenameConfirm = 73,  // rename popup: confirm button
    JokerEditorTitle = 74,  // joker editor: title
    JokerSuitPrompt = 75,  // joker editor: suit prompt
    JokerNumberPrompt = 76,  // joker editor: number prompt
    GemsSection = 77,  // lobby shop: gems section title
    GoldSection = 78,  // lobby shop: gold section title
    WatchAdvert = 79,  // store joker and shop free rows: advert caption shown instead of a price
    FreeJokerTaken = 80,  // notice: the store joker was taken, an advert follows the match
    GoldGranted = 81,  // notice: gold granted, {0} = amount
    UpgradeSection = 82,  // lobby shop: HP upgrade section title
    NotEnoughGems = 83,  // notice: not enough gems
    HpUpgradeRequirement = 84,  // HP upgrade: requirement, {0} = account level required
    HpUpgradeTitle = 85,  // HP upgrade: title, {0} = current upgrade level
    FreeGemsGranted = 86,  // notice: free gems granted, {0} = amount
    ContactMailSubject = 87,  // contact mail: subject
    ContactMailBody = 88,  // contact mail: body text below the device lines
    NameTooShort = 89,  // rename popup notice: name too short
    SellAreaHint = 90,  // game screen: hint on the sell area
    NoAdvertAvailable = 91,  // notice: no rewarded advert available
    JokerLimitReached = 92,  // notice: joker limit of the match reached
    DamagedDataNotice = 93,  // notice: the saved data was damaged and a copy of it was kept
    SaveFailedNotice = 94,  // notice: saving the progress failed
    SaveWorksNotice = 95,  // notice: saving the progress works again
    RankUnranked = 96,  // lobby: rank label during the placement matches, {0} = placement matches played
    Rank = 97,  // lobby: rank label, {0} = rank, {1} = highest rank
    MatchRecord = 98,  // lobby: match record, {0} = matches, {1} = wins, {2} = losses
    OpponentRank = 99,  // lobby: opponent's rank while a match is prepared, {0} = rank
    MaxLevelExp = 100,  // lobby: experience label at the highest account level
    ChannelTitle0 = 101,  // lobby channel button: title of channel 0; channels 1 to 11 follow (ChannelTitle)
    FindingOpponent = 113,  // lobby: loading panel while a match is prepared
    ResultAccountLevel = 114,  // result screen: account level beside the experience gauge, {0} = level
    LevelUpClose = 115,  // level-up popup: close button
    SlotOpen = 116,  // game screen: caption of an open hand slot
    SlotOpensAtLevel = 117,  // game screen: caption of a closed hand slot, {0} = match level that opens it
    FallbackPlayerName = 118,  // player's name in a match before a name is registered
    TutorialOpponentName = 119,  // opponent's name in the tutorial match
    FallbackOpponentName = 120,  // opponent's name when no registered name other than the player's exists
    HandNamePair = 121,  // hand-name label: Pair; the following ranks up to the straight flush follow (HandNameText)
    HandNameTwoPair = 122,  // hand-name label: 2 Pair
    HandNameTriple = 123,  // hand-name label: Triple
    HandNameStraight = 124,  // hand-name label: Straight
    HandNameFlush = 125,  // hand-name label: Flush
    HandNameFullHouse = 126,  // hand-name label: FullHouse
    HandNameFourCard = 127,  // hand-name label: FourCard
    HandNameStraightFlush = 128,  // hand-name label: straight flush (both ranks)
    JokerEditorCreate = 129,  // joker editor: confirm button
    JokerEditorCancel = 130,  // joker editor: cancel button
    HandRankingsFooter = 131,  // combination list: how hands compare and what combining costs, below the rows
    HandRankingsClose = 132,  // combination list: close button
    JokerButton = 133,  // game screen: joker button, {0} = its price in gems
    StatusWinRateValue = 134,  // status: win rate, {0} = percent, {1} = wins, {2} = losses
    StatusAccountLevelValue = 135,  // status: account level, {0} = level
    TimeSeconds = 136,  // play time under a minute, {0} = seconds
    TimeMinutesSeconds = 137,  // play time under an hour and the free-gem wait, {0} = minutes, {1} = seconds
    TimeHoursMinutesSeconds = 138,  // play time under a day, {0} = hours, {1} = minutes, {2} = seconds
    TimeDaysHoursMinutesSeconds = 139,  // play time of a day or more, {0} = days, then hours, minutes, seconds
    StatusClose = 140,  // status popup: close button
    LeaderboardUnavailable = 141,  // notice: the leaderboard cannot be shown now
    StartupLoading = 142,  // start-up screen: shown while the game is being prepared
    MatchWonBy = 143,  // result screen: who won the match, {0} = winner's name
    MatchLevel = 144,  // game screen: match level label, {0} = match level
    MatchExpMax = 145,  // game screen: experience label at the highest match level
    BattleSpeedButton = 146,  // game screen: battle speed button, {0} = the speed (1, 2 or 4)
    HouseAdvertTitle = 147,  // house advert: its heading
    HouseAdvertBody = 148,  // house advert and banner: the game's own advert text
    HouseAdvertCountdown = 149,  // rewarded advert: {0} = seconds until the reward
    HouseAdvertRewardReady = 150,  // rewarded advert: ran to its end, close to collect
    HouseAdvertClose = 151,  // house advert: close button
    LeaderboardTitle = 152,  // leaderboard popup: title
    LeaderboardEmpty = 153,  // leaderboard popup: no scores yet
    LeaderboardLoading = 154,  // leaderboard popup: while it is read
    SuitColoursTwo = 155,  // settings: card colours switch, the standard colours
    SuitColoursFour = 156,  // settings: card colours switch, each suit in its own colour
    SuitColoursColourBlindSafe = 157,  // settings: card colours switch, four suits and colour-blind safe borders
    ExchangeWon = 158,  // battle: an exchange the player won, {0} = the player's hand, {1} = the opponent's
    ExchangeLost = 159,  // battle: an exchange the player lost, {0} = the opponent's hand, {1} = the player's
    ExchangeDrawn = 160,  // battle: a drawn exchange, {0} = the player's hand, {1} = the opponent's
    StageReasonWon = 161,  // battle: why the player won the stage, {0} = the player's wins, {1} = the opponent's
    StageReasonLost = 162,  // battle: why the player lost the stage, {0} = the player's wins, {1} = the opponent's
    StageReasonDrawn = 163,  // battle: a drawn stage, {0} = each side's wins
    BattleLogTitle = 164,  // battle log popup: title
    BattleLogButton = 165,  // game screen: the battle log button
    BattleLogStage = 166,  // battle log: a stage's heading, {0} = the stage
    BattleLogUnearned = 167,  // battle log: wins without an exchange, {0} = who, {1} = how many
    BattleLogDamage = 168,  // battle log: damage taken, {0} = who, {1} = the damage
    BattleLogEmpty = 169,  // battle log: before the first battle
    HandSingle = 170,  // battle: a single card's hand name
    BattleLogYou = 171,  // battle log: the player
    BattleLogClose = 172,  // battle log popup: close button
    BattleLogTooltip = 173,  // game screen: the battle log button's tooltip
    LeaveMatchDescription = 174,  // exit popup when the window is closed in a match: a loss
    NameCut = 175,  // rename popup: a typed name went past the limit; {0} = the most characters
    HintButton = 176,  // game screen: the hint button
    HintTooltip = 177,  // game screen: the hint button's tooltip
    HintNothing = 178,  // notice: the hint finds nothing to do
};

// The title of channel `channel` (0 to 11).
constexpr TextId ChannelTitle(int channel) {
    return static_cast<TextId>(static_cast<std::size_t>(TextId::ChannelTitle0) + static_cast<std::size_t>(channel));
}

}  // namespace hd
