import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { AccountServiceClient, SavedTank } from "../account/client/AccountServiceClient";
import { Button } from "../shell/components/Button";
import { formatDisplayTrimmed, gasMixName } from "../engine/engine";
import { localizeNumber } from "../i18n/numbers";
import { unitSymbol } from "../i18n/units";
import { translateGasName } from "../i18n/gasNames";

const trimmed = (value: number) => localizeNumber(formatDisplayTrimmed(value, 2));

/**
 * "Select from saved tanks": the diver's saved tanks of the dialog's kind (bottom or deco), read on
 * every opening of the dialog. A chosen row's details are read before they fill the form; failed
 * reads are only logged (no picker, or an unchanged form).
 */
export function SavedTankPicker({
  client,
  token,
  bottom,
  onChoose,
}: {
  client: AccountServiceClient;
  token: string;
  bottom: boolean;
  onChoose: (tank: SavedTank) => void;
}) {
  const { t } = useTranslation();
  const [tanks, setTanks] = useState<SavedTank[] | null>(null);
  const [open, setOpen] = useState(false);
  useEffect(() => {
    let current = true;
    client.listSavedTanks(token).then(
      (list) => {
        if (current) setTanks(list.filter((tank) => (bottom ? tank.is_bottom_gas : tank.is_deco_gas)));
      },
      (error: unknown) => {
        console.error("Failed to load saved tanks:", error);
        if (current) setTanks([]);
      },
    );
    return () => {
      current = false;
    };
  }, [client, token, bottom]);

  if (tanks === null) return <p className="text-sm text-muted">{t("common.loading")}</p>;
  if (tanks.length === 0) return null;
  return (
    <div className="space-y-2">
      <Button size="sm" aria-expanded={open} onClick={() => setOpen((v) => !v)}>
        {t("planner.tankDialog.selectSaved")}
      </Button>
      {open ? (
        <ul className="max-h-48 overflow-y-auto rounded-md border border-line" data-testid="saved-tank-list">
          {tanks.map((tank) => (
            <li key={tank.id}>
              <button
                type="button"
                onClick={() => {
                  setOpen(false);
                  client.fetchSavedTank(token, tank.id).then(onChoose, (error: unknown) => {
                    console.error("Failed to load saved tank:", error);
                  });
                }}
                className="flex w-full flex-col items-start px-3 py-2 text-left hover:bg-surface-3 focus-ring"
              >
                <span className="text-sm font-medium text-fg">{tank.name}</span>
                <span className="text-xs text-muted tabular-nums">
                  {`${translateGasName(gasMixName(tank.o2, tank.he))} • ${trimmed(tank.volume)} ${unitSymbol("l")} @ ${trimmed(tank.start_pressure)} ${unitSymbol("bar")}`}
                  {tank.tank_count > 1 ? ` (×${tank.tank_count})` : ""}
                </span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
