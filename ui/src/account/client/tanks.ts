/** Saved tanks and their folders. */
import type { HttpCore } from "./http";
import { namedFolders, namedRecords, ownedRecords, recordFolders } from "./ownedRecords";
import type { SavedTank, SavedTankInput, TankFolder } from "./types";

export function tankRequests(http: HttpCore) {
  return {
    ...namedRecords(
      "SavedTank",
      "SavedTanks",
      ownedRecords<SavedTank, SavedTank, SavedTankInput>(http, "/saved-tanks"),
    ),
    ...namedFolders("Tank", recordFolders<TankFolder>(http, "/saved-tank-folders")),
  };
}

export type TankRequests = ReturnType<typeof tankRequests>;
