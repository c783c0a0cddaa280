/**
 * Five-step sign-up: name and picture, e-mail, password, optional diver-profile values, then the
 * e-mail code. A verified account is signed in and the dashboard opens; profile values chosen in
 * step 4 are stored on the account right after verification.
 */
import { useId, useRef, useState, type ReactNode } from "react";
import { Check } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { Button, Switch, TextField } from "../../shell/components";
import { readStore, STORE_KEYS } from "../../shell/localStore";
import { showToast } from "../../shell/toast";
import { accountServiceClient, type AccountServiceClient } from "../client/AccountServiceClient";
import type { DiverProfile } from "../client/types";
import { PROFILE_NUMBER_FIELDS, PROFILE_SWITCH_FIELDS, type ProfileSection } from "../diverProfileFields";
import { CodeVerificationPanel, codeProblem } from "../controls/CodeVerificationPanel";
import { resendVerificationCode, verifyAndSignIn } from "../controls/emailVerification";
import { EmailField } from "../controls/EmailField";
import { FormHeading } from "../controls/FormHeading";
import { FormMessage } from "../controls/FormMessage";
import { FormSwitchLink } from "../controls/FormSwitchLink";
import { PasswordField } from "../controls/PasswordField";
import { useFormAction } from "../controls/useFormAction";
import { useAuth } from "../session/AuthSession";
import { AvatarPicker, type PickedAvatar } from "./AvatarPicker";
import {
  checkStep,
  collectProfileValues,
  initialProfileEntries,
  signUpLanguage,
  type FieldError,
  type ProfileEntries,
  type ProfileNumberField,
  type ProfileSwitchField,
  type WizardField,
} from "./signUpRules";

export interface SignUpWizardProps {
  onSuccess?: () => void;
  onCancel?: () => void;
  /** Shown as the "Sign in" link under steps 1 to 4 when given. */
  onSwitchToSignIn?: () => void;
  client?: AccountServiceClient;
}

const STEP_LABELS = ["signup.step_username", "signup.step_email", "signup.step_password", "signup.step_diver_profile"];

/** The wizard's group titles for the diver-profile sections, in screen order. */
const GROUP_TITLES: Record<ProfileSection, string> = {
  sacRates: "signup.fields.gasConsumption",
  gradientFactors: "signup.fields.gradientFactors",
  ppo2Settings: "signup.fields.ppo2Settings",
  speedSettings: "signup.fields.speeds",
  decoSettings: "signup.fields.decoSettings",
};

const NUMBER_GROUPS = (Object.keys(GROUP_TITLES) as ProfileSection[]).map((section) => ({
  title: GROUP_TITLES[section],
  fields: PROFILE_NUMBER_FIELDS.filter((spec) => spec.section === section),
}));

function Group({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="flex flex-col gap-3 rounded-lg border border-line p-3">
      <legend className="px-1 text-sm font-semibold text-fg">{title}</legend>
      {children}
    </fieldset>
  );
}

export function SignUpWizard({ onSuccess, onSwitchToSignIn, client = accountServiceClient }: SignUpWizardProps) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const { loginWithToken } = useAuth();
  const [step, setStep] = useState(1);
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirmPassword, setConfirmPassword] = useState("");
  const [avatar, setAvatar] = useState<PickedAvatar | null>(null);
  // The profile step starts from what a new account gets (the engine's default planner settings).
  const [defaults] = useState<ProfileEntries>(initialProfileEntries);
  const [entries, setEntries] = useState<ProfileEntries>(defaults);
  const [pending, setPending] = useState<Partial<DiverProfile> | null>(null);
  const [code, setCode] = useState("");
  const [fieldError, setFieldError] = useState<FieldError | null>(null);
  const { busy, message, setMessage, run, clearing } = useFormAction();
  const running = useRef(false);
  const confirmId = useId();

  const edit = (setter: (value: string) => void) => (value: string) => {
    setter(value);
    setFieldError(null);
    setMessage(null);
  };
  const errorFor = (field: WizardField) => (fieldError?.field === field ? t(fieldError.key) : null);

  const next = () => {
    const problem = checkStep(step, { name, email, password, confirmPassword });
    setFieldError(problem);
    if (!problem) {
      setMessage(null);
      setStep(step + 1);
    }
  };
  const back = () => {
    setMessage(null);
    setFieldError(null);
    setStep(Math.max(1, step - 1));
  };
  const enterActsAsNext = (event: React.KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      next();
    }
  };

  const createAccount = async (useDefaults: boolean) => {
    if (running.current) return;
    running.current = true;
    const values = useDefaults ? null : collectProfileValues(entries, defaults);
    setPending(values);
    await run(async () => {
      await client.signUp({
        email,
        name,
        password,
        language: signUpLanguage(readStore(STORE_KEYS.uiLanguage), i18n.language),
        recaptchaToken: "",
        avatar: avatar?.file ?? null,
        crop: avatar?.crop ?? null,
      });
      setCode("");
      setStep(5);
    });
    running.current = false;
  };

  const verify = async () => {
    const problem = codeProblem(code);
    if (problem) return setMessage(t(problem));
    await run(async () => {
      const result = await verifyAndSignIn(client, loginWithToken, email, code);
      if (pending) {
        try {
          await client.updateDiverProfile(result.token, pending);
        } catch {
          // The account exists and is signed in; the defaults stay until the user edits the profile.
        }
      }
      showToast(t("verification.success"), "success");
      onSuccess?.();
      navigate("/dashboard");
    });
  };

  const resend = async () => {
    setMessage(null);
    await resendVerificationCode(client, email, t);
  };

  if (step === 5) {
    return (
      <CodeVerificationPanel
        email={email}
        code={code}
        onCodeChange={clearing(setCode)}
        onVerify={verify}
        onResend={resend}
        busy={busy}
        message={message}
      />
    );
  }

  const setNumber = (field: ProfileNumberField, text: string) =>
    setEntries((current) => ({ ...current, numbers: { ...current.numbers, [field]: text } }));
  const setSwitch = (field: ProfileSwitchField, on: boolean) =>
    setEntries((current) => ({ ...current, switches: { ...current.switches, [field]: on } }));

  return (
    <div className="flex flex-col gap-5">
      <ol className="flex items-center justify-between gap-2" aria-label={t("signup.create_account")}>
        {STEP_LABELS.map((label, index) => {
          const position = index + 1;
          const reached = position <= step;
          const earlier = position < step;
          return (
            <li key={label} className="flex flex-1 flex-col items-center gap-1">
              <button
                type="button"
                disabled={!earlier || busy}
                onClick={() => {
                  setMessage(null);
                  setFieldError(null);
                  setStep(position);
                }}
                aria-current={position === step ? "step" : undefined}
                className={`focus-ring flex h-8 w-8 items-center justify-center rounded-full text-sm font-semibold tabular-nums ${
                  reached ? "bg-accent text-slate-950" : "bg-surface-3 text-muted"
                } ${earlier ? "cursor-pointer hover:opacity-80" : "cursor-default"}`}
              >
                {earlier ? <Check size={16} aria-hidden="true" /> : position}
              </button>
              <span className={`text-xs ${reached ? "text-fg" : "text-muted"}`}>{t(label)}</span>
            </li>
          );
        })}
      </ol>

      {step === 1 ? (
        <div className="flex flex-col gap-4">
          <FormHeading title={t("signup.choose_username")} text={t("signup.choose_username_desc")} />
          <AvatarPicker value={avatar} onChange={setAvatar} />
          <TextField
            label={t("signup.username_label")}
            placeholder={t("signup.username_placeholder")}
            autoComplete="nickname"
            value={name}
            onChange={(event) => edit(setName)(event.target.value)}
            onKeyDown={enterActsAsNext}
            error={errorFor("name")}
            hint={t("signup.username_hint")}
            autoFocus
          />
        </div>
      ) : null}

      {step === 2 ? (
        <div className="flex flex-col gap-4">
          <FormHeading title={t("signup.email_address")} text={t("signup.email_desc")} />
          <EmailField
            label={t("signup.email_label")}
            placeholder={t("signup.email_placeholder")}
            value={email}
            onChange={(event) => edit(setEmail)(event.target.value)}
            onKeyDown={enterActsAsNext}
            error={errorFor("email")}
            autoFocus
          />
        </div>
      ) : null}

      {step === 3 ? (
        <div className="flex flex-col gap-4">
          <FormHeading title={t("signup.create_password")} text={t("signup.create_password_desc")} />
          <PasswordField
            label={t("signup.password_label")}
            placeholder={t("signup.password_placeholder")}
            autoComplete="new-password"
            value={password}
            onChange={(event) => edit(setPassword)(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                document.getElementById(confirmId)?.focus();
              }
            }}
            error={errorFor("password")}
            autoFocus
          />
          <PasswordField
            id={confirmId}
            label={t("signup.confirm_password_label")}
            placeholder={t("signup.confirm_password_placeholder")}
            autoComplete="new-password"
            value={confirmPassword}
            onChange={(event) => edit(setConfirmPassword)(event.target.value)}
            onKeyDown={enterActsAsNext}
            error={errorFor("confirmPassword")}
          />
        </div>
      ) : null}

      {step === 4 ? (
        <div className="flex flex-col gap-4">
          <FormHeading title={t("signup.diver_profile_title")} text={t("signup.diver_profile_desc")} />
          <div className="flex flex-col items-center gap-1">
            <Button variant="primary" disabled={busy} onClick={() => void createAccount(true)}>
              {busy ? t("signup.creating_account") : t("signup.use_defaults")}
            </Button>
            <p className="text-xs text-muted">{t("signup.defaults_note")}</p>
          </div>
          <h3 className="text-sm font-semibold text-fg">{t("signup.or_customize")}</h3>
          <Group title={t("signup.fields.measurementSystem")}>
            <div className="flex gap-2">
              {(["metric", "imperial"] as const).map((system) => (
                <Button
                  key={system}
                  size="sm"
                  variant={entries.measurement_system === system ? "primary" : "secondary"}
                  aria-pressed={entries.measurement_system === system}
                  onClick={() => setEntries((current) => ({ ...current, measurement_system: system }))}
                >
                  {t(`signup.fields.${system}`)}
                </Button>
              ))}
            </div>
          </Group>
          {NUMBER_GROUPS.map((group) => (
            <Group key={group.title} title={t(group.title)}>
              <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
                {group.fields.map((entry) => (
                  <TextField
                    key={entry.field}
                    label={t(`signup.fields.${entry.setting}`)}
                    unit={entry.unit === "%" ? undefined : entry.unit}
                    type="number"
                    inputMode="decimal"
                    placeholder="—"
                    min={entry.signUp.min}
                    max={entry.signUp.max}
                    step={entry.signUp.step}
                    value={entries.numbers[entry.field] ?? ""}
                    onChange={(event) => setNumber(entry.field, event.target.value)}
                  />
                ))}
              </div>
              {group.title === "signup.fields.decoSettings"
                ? PROFILE_SWITCH_FIELDS.map((s) => (
                    <Switch
                      key={s.field}
                      label={t(`signup.fields.${s.setting}`)}
                      checked={entries.switches[s.field] ?? false}
                      onChange={(on) => setSwitch(s.field, on)}
                    />
                  ))
                : null}
            </Group>
          ))}
        </div>
      ) : null}

      {!fieldError ? <FormMessage text={message} /> : null}

      <div className="flex justify-between gap-2">
        {step > 1 ? (
          <Button onClick={back} disabled={busy}>
            {t("common.back")}
          </Button>
        ) : (
          <span />
        )}
        {step < 4 ? (
          <Button variant="primary" onClick={next}>
            {t("common.next")}
          </Button>
        ) : (
          <Button variant="primary" disabled={busy} onClick={() => void createAccount(false)}>
            {busy ? t("signup.creating_account") : t("signup.create_account")}
          </Button>
        )}
      </div>

      {onSwitchToSignIn ? (
        <FormSwitchLink
          question={t("signup.already_have_account")}
          action={t("signup.sign_in")}
          onClick={onSwitchToSignIn}
        />
      ) : null}
    </div>
  );
}
