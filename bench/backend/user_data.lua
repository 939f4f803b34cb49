-- The cloud save: one update of the five texts, sized like the game's own.
dofile(os.getenv("BENCH_DIR") .. "/players.lua")
local body = '{"data":{' ..
  '"ProgressData":"{\\"battlePassPoints\\":12,\\"extraRatingInfo\\":{\\"ratingDeviation\\":90.0,\\"volatility\\":0.06},\\"multiplier\\":{\\"rechargeDate\\":\\"0001-01-01T00:00:00\\",\\"multiplier\\":0},\\"isReviewRequired\\":false}",' ..
  '"MainData":"{\\"tutorialStage\\":23,\\"dustAmount\\":140,\\"isShowPossibleMoves\\":true,\\"isFriendCanInviteToFight\\":true,\\"isCurrentAccountLinked\\":false,\\"soundVolume\\":1.0,\\"battlePassDateUpdate\\":null,\\"affiliateCode\\":null,\\"isReviewRequireShowed\\":false,\\"isNewerShowReviewAgain\\":false}",' ..
  '"PiecesInStock":"{\\"PieceTypeAmount\\":{\\"King\\":1,\\"Pawn\\":8,\\"Knight\\":2,\\"Bishop\\":2,\\"Rook\\":2,\\"Queen\\":1,\\"Spy\\":1,\\"Bomber\\":1}}",' ..
  '"PiecesInSquad":"{\\"PieceTypeAmount\\":{\\"King\\":1,\\"Knight\\":2,\\"Bishop\\":2,\\"Rook\\":2,\\"Queen\\":1}}",' ..
  '"BattlePassGainsIsGotten":"{\\"battlePassGainsIsGotten\\":{\\"FreePiece0\\":11,\\"FreePiece2\\":13,\\"FreePiece4\\":0}}"' ..
  '}}'
request = function()
  local p = any_player()
  return post("/v1/players/" .. p.id .. "/data", body, p.token)
end
