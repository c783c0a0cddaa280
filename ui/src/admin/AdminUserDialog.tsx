/** One account seen by an administrator: facts, activation, diver profile, e-mails, deletion. */
import { useEffect, useState, type ReactNode } from "react";
import { ArrowLeft, Check, ChevronDown, ChevronRight, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import {
  accountServiceClient,
  type AccountServiceClient,
  type AdminUserDetail,
  type EmailLogDetail,
} from "../account/client/AccountServiceClient";
import { useAuth } from "../account/session/AuthSession";
import { Button, Spinner } from "../shell/components";
import { confirmationWord, confirmsWith, TypedConfirmation } from "../shell/components/TypedConfirmation";
import { ModalDialog } from "../shell/ModalDialog";
import { showToast } from "../shell/toast";
import { AdminBadge } from "./AdminBadge";
import { emailTypeLabel, initialOf, localDateTime, statusColour } from "./adminRules";
import { EmailDetail } from "./EmailDetail";
import { actionFailure, loadFailure } from "./loadFailure";

export interface AdminUserDialogProps {
  userId: number;
  /** Called when the dialog closes; `deleted` asks the list to reload. */
  onClose: (deleted: boolean) => void;
  client?: AccountServiceClient;
}

/** Neither a superuser nor the administrator's own account can be deleted or deactivated. */
export function deletable(user: { id: number; is_superuser: boolean }, adminId: number | undefined): boolean {
  return !user.is_superuser && user.id !== adminId;
}

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs font-medium uppercase tracking-wide text-muted">{label}</dt>
      <dd className="text-sm text-fg">{children}</dd>
    </div>
  );
}

function DiverProfilePanel({ profile }: { profile: NonNullable<AdminUserDetail["diver_profile"]> }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const Chevron = open ? ChevronDown : ChevronRight;
  const label = (key: string) => t(`admin.profileField.${key}`);
  const mark = (on: unknown) =>
    on === true ? (
      <Check size={16} className="text-green-600" aria-label="✓" />
    ) : (
      <X size={16} className="text-muted" aria-label="✗" />
    );
  const system = String(profile.measurement_system ?? "");
  return (
    <section className="rounded-md border border-line">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm font-semibold text-fg focus-ring"
      >
        <Chevron size={16} aria-hidden="true" />
        {t("admin.diverProfile")}
      </button>
      {open ? (
        <dl className="grid grid-cols-2 gap-3 px-3 pb-3 sm:grid-cols-3">
          <Fact label={label("measurementSystem")}>{system.charAt(0).toUpperCase() + system.slice(1)}</Fact>
          <Fact label={label("gradientFactors")}>
            {profile.gf_low}/{profile.gf_high}
          </Fact>
          <Fact label={label("sacRate")}>{profile.sac_rate} L/min</Fact>
          <Fact label={label("decoSacRate")}>{profile.deco_sac_rate} L/min</Fact>
          <Fact label={label("activePpo2")}>{profile.active_ppo2}</Fact>
          <Fact label={label("decoPpo2")}>{profile.deco_ppo2}</Fact>
          <Fact label={label("descentSpeed")}>{profile.descent_speed} m/min</Fact>
          <Fact label={label("ascentSpeed")}>{profile.ascent_speed} m/min</Fact>
          <Fact label={label("ascentBetweenDeco")}>{profile.ascent_speed_between_deco_stops} m/min</Fact>
          <Fact label={label("lastStopDepth")}>{profile.last_stop_depth} m</Fact>
          <Fact label={label("decoStopsDistance")}>{profile.deco_stops_distance} m</Fact>
          <Fact label={label("gasSwitchDuration")}>{profile.gas_switch_duration} min</Fact>
          <Fact label={label("switchOnMod")}>{mark(profile.switch_deco_gas_on_mod)}</Fact>
          <Fact label={label("switchAtFirstStop")}>{mark(profile.switch_deco_gas_at_first_stop)}</Fact>
          <Fact label={label("roundStops")}>{mark(profile.round_stops_to_minutes)}</Fact>
          <Fact label={label("descentInBottomTime")}>{mark(profile.descent_included_in_bottom_time)}</Fact>
        </dl>
      ) : null}
    </section>
  );
}

export function AdminUserDialog({ userId, onClose, client = accountServiceClient }: AdminUserDialogProps) {
  const { t, i18n } = useTranslation();
  const { token, user: admin } = useAuth();
  const [user, setUser] = useState<AdminUserDetail | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [round, setRound] = useState(0);
  const [activating, setActivating] = useState(false);
  const [email, setEmail] = useState<{ id: number; detail: EmailLogDetail | null } | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [entry, setEntry] = useState("");
  const [deleting, setDeleting] = useState(false);

  useEffect(() => {
    if (!token) return;
    let current = true;
    client.adminFetchUser(token, userId).then(
      (detail) => current && (setUser(detail), setFailure(null)),
      (error) => current && setFailure(loadFailure(error)),
    );
    return () => {
      current = false;
    };
  }, [token, userId, client, round]);

  const showEmail = (id: number) => {
    setEmail({ id, detail: null });
    if (!token) return;
    client.adminFetchEmail(token, id).then(
      (detail) => setEmail((shown) => (shown?.id === id ? { id, detail } : shown)),
      (error) => console.error("Failed to load email detail:", error),
    );
  };

  const activate = async () => {
    if (!token) return;
    setActivating(true);
    try {
      await client.adminUpdateUser(token, userId, { is_email_verified: true, is_active: true });
      showToast(t("admin.activateAccountSuccess"), "success");
      setRound((r) => r + 1);
    } catch (error) {
      showToast(actionFailure(error, t), "error");
    } finally {
      setActivating(false);
    }
  };

  // Escape closes the innermost layer: while an e-mail is shown, it returns to the user, wherever
  // the focus is (the window sees the key before the dialog does).
  const showingEmail = email !== null && !confirming;
  useEffect(() => {
    if (!showingEmail) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.stopPropagation();
      setEmail(null);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [showingEmail]);

  const closeConfirmation = () => {
    setConfirming(false);
    setEntry("");
  };

  const remove = async () => {
    if (!token) return;
    setDeleting(true);
    try {
      await client.adminDeleteUser(token, userId);
      showToast(t("admin.deleteUserSuccess"), "success");
      closeConfirmation();
      onClose(true);
    } catch (error) {
      showToast(actionFailure(error, t), "error");
    } finally {
      setDeleting(false);
    }
  };

  const title = email ? (
    <span className="flex items-center gap-2">
      <button
        type="button"
        aria-label={t("common.back")}
        onClick={() => setEmail(null)}
        className="rounded p-1 hover:bg-surface-3 focus-ring"
      >
        <ArrowLeft size={18} aria-hidden="true" />
      </button>
      {t("admin.emailDetails")}
    </span>
  ) : (
    t("admin.userDetails")
  );

  let body: ReactNode;
  if (email) {
    body = email.detail ? <EmailDetail email={email.detail} showUser={false} /> : null;
  } else if (failure !== null) {
    body = (
      <p role="alert" className="text-sm text-red-600 dark:text-red-400">
        {failure}
      </p>
    );
  } else if (!user) {
    body = (
      <div className="flex justify-center py-8">
        <Spinner />
      </div>
    );
  } else {
    const logs = user.email_logs ?? { total: 0, items: [] };
    body = (
      <div className="flex flex-col gap-5" data-testid="admin-user-detail">
        <div className="flex items-center gap-4">
          <div className="flex h-16 w-16 shrink-0 items-center justify-center overflow-hidden rounded-full bg-surface-3 text-2xl font-semibold text-fg">
            {user.avatar?.medium ? (
              <img src={user.avatar.medium} alt="" className="h-full w-full object-cover" />
            ) : (
              initialOf(user)
            )}
          </div>
          <div className="flex min-w-0 flex-col gap-1">
            <p className="truncate font-semibold text-fg">{user.name || t("admin.noName")}</p>
            <p className="truncate text-sm text-muted">{user.email}</p>
            <div className="flex flex-wrap gap-1">
              {user.is_superuser ? <AdminBadge colour="purple">{t("admin.superuser")}</AdminBadge> : null}
              {user.is_staff ? <AdminBadge colour="indigo">{t("admin.staff")}</AdminBadge> : null}
              <AdminBadge colour={user.is_email_verified ? "green" : "amber"}>
                {user.is_email_verified ? t("admin.verified") : t("admin.unverified")}
              </AdminBadge>
              <AdminBadge colour={user.is_active ? "green" : "grey"}>
                {user.is_active ? t("admin.active") : t("admin.inactive")}
              </AdminBadge>
            </div>
          </div>
        </div>
        {!user.is_email_verified || !user.is_active ? (
          <section className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-amber-500/40 bg-amber-500/10 p-3">
            <div>
              <h3 className="text-sm font-semibold text-fg">{t("admin.activateAccount")}</h3>
              <p className="text-sm text-muted">{t("admin.activateAccountDesc")}</p>
            </div>
            <Button variant="primary" size="sm" disabled={activating} onClick={() => void activate()}>
              {activating ? t("admin.activating") : t("admin.activateButton")}
            </Button>
          </section>
        ) : null}
        <dl className="grid grid-cols-2 gap-3">
          <Fact label={t("admin.userId")}>{user.id}</Fact>
          <Fact label={t("admin.language")}>{String(user.language ?? "").toUpperCase()}</Fact>
          <Fact label={t("admin.dateJoined")}>{localDateTime(user.date_joined, i18n.language)}</Fact>
          <Fact label={t("admin.lastLogin")}>
            {user.last_login ? localDateTime(user.last_login, i18n.language) : <em>{t("admin.never")}</em>}
          </Fact>
        </dl>
        {user.diver_profile ? <DiverProfilePanel profile={user.diver_profile} /> : null}
        <section>
          <h3 className="mb-2 text-sm font-semibold text-fg">
            {t("admin.emailHistory")} ({logs.total})
          </h3>
          {logs.items.length === 0 ? (
            <p className="text-sm italic text-muted">{t("admin.noEmails")}</p>
          ) : (
            <ul className="flex flex-col divide-y divide-line rounded-md border border-line">
              {logs.items.map((log) => (
                <li key={log.id}>
                  <button
                    type="button"
                    onClick={() => showEmail(log.id)}
                    className="flex w-full flex-col gap-1 px-3 py-2 text-left hover:bg-surface-2 focus-ring"
                  >
                    <span className="flex flex-wrap items-center gap-2 text-sm">
                      <span className="font-medium text-fg">{emailTypeLabel(log.email_type, true)}</span>
                      <AdminBadge colour={statusColour(log.status)}>{log.status}</AdminBadge>
                      <span className="text-xs text-muted">{localDateTime(log.created_at, i18n.language)}</span>
                    </span>
                    <span className="truncate text-sm text-muted">{log.subject}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
        {deletable(user, admin?.id) ? (
          <section className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-red-500/40 bg-red-500/10 p-3">
            <div>
              <h3 className="text-sm font-semibold text-fg">{t("admin.deleteUser")}</h3>
              <p className="text-sm text-muted">{t("admin.deleteUserDesc")}</p>
            </div>
            <Button variant="danger" size="sm" onClick={() => setConfirming(true)}>
              {t("admin.deleteUserButton")}
            </Button>
          </section>
        ) : null}
      </div>
    );
  }

  return (
    <ModalDialog open onClose={() => onClose(false)} title={title} size="large">
      {body}
      <ModalDialog
        open={confirming}
        onClose={closeConfirmation}
        title={t("admin.deleteUserConfirmTitle")}
        footer={
          <>
            <Button onClick={closeConfirmation}>{t("common.cancel")}</Button>
            <Button
              variant="danger"
              disabled={deleting || !confirmsWith(entry, confirmationWord(t))}
              onClick={() => void remove()}
            >
              {deleting ? t("admin.deletingUser") : t("admin.deleteUserButton")}
            </Button>
          </>
        }
      >
        <div className="flex flex-col gap-3">
          <p className="text-sm text-fg">{t("admin.deleteUserConfirmMessage")}</p>
          <p className="text-sm font-medium text-red-600 dark:text-red-400">{t("admin.deleteUserWarning")}</p>
          <TypedConfirmation
            instructionKey="admin.deleteUserConfirmType"
            value={entry}
            onChange={setEntry}
            disabled={deleting}
          />
        </div>
      </ModalDialog>
    </ModalDialog>
  );
}
