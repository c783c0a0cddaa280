/** Records exchanged with the account service, with their wire (snake case) field names. */
import type { ProfileNumberField, ProfileSwitchField } from "../diverProfileFields";

export interface AvatarUrls {
  small?: string;
  medium?: string;
  large?: string;
}

/** The account record, kept exactly as the service sent it (unknown fields included). */
export interface AccountUser {
  id: number;
  email: string;
  name: string;
  avatar?: AvatarUrls | null;
  is_superuser: boolean;
  accepted_responsibility: boolean;
  [field: string]: unknown;
}

export interface LoginResult {
  token: string;
  user: AccountUser;
  expires_at: string;
}

export type MeasurementSystem = "metric" | "imperial";

/**
 * The diver profile: the measurement system and, in metric units, the planner settings the profile
 * holds (named as `diverProfileFields` lists them); unknown fields are kept as the service sent them.
 */
export type DiverProfile = { measurement_system: MeasurementSystem } & { [F in ProfileNumberField]: number } & {
  [F in ProfileSwitchField]: boolean;
} & { [field: string]: unknown };

export interface SavedTank {
  id: number;
  name: string;
  folder_id: number | null;
  o2: number;
  he: number;
  is_bottom_gas: boolean;
  is_deco_gas: boolean;
  tank_count: number;
  volume: number;
  start_pressure: number;
  reserve_pressure: number;
  [field: string]: unknown;
}

export type SavedTankInput = Omit<SavedTank, "id">;

export interface TankFolder {
  id: number;
  name: string;
}

export interface PlanFolder {
  id: number;
  name: string;
  plan_count: number;
}

export interface PlanListEntry {
  id: number;
  name: string;
  folder_id: number | null;
  max_depth: number;
  bottom_time: number;
  total_runtime: number;
  [field: string]: unknown;
}

/** A stored plan document; its shape belongs to the planner. */
export type PlanDocument = Record<string, unknown>;
/** The shared variant of a plan document. */
export type SharePayload = Record<string, unknown>;

/** One of the diver's shared links as the owner's list shows it (never the link itself). */
export interface ShareEntry {
  id: number;
  /** The shared plan's name; null when it had none. */
  name: string | null;
  /** UTC ISO 8601. */
  created_at: string;
}

export interface PagedList<T> {
  items: T[];
  pages: number;
  total: number;
}

/** An account as the administrators' list shows it. */
export interface AdminUserSummary {
  id: number;
  /** May be empty. */
  name: string;
  email: string;
  is_email_verified: boolean;
  is_active: boolean;
  /** UTC ISO 8601, or null before the first sign-in. */
  last_login: string | null;
  date_joined: string;
}

/** One account as an administrator reads it. */
export interface AdminUserDetail extends AdminUserSummary {
  avatar?: { medium?: string } | null;
  is_superuser: boolean;
  is_staff: boolean;
  language: string;
  diver_profile?: DiverProfile | null;
  email_logs: { total: number; items: EmailLogSummary[] };
}

/** What an administrator may change on an account. */
export interface AdminUserChanges {
  is_email_verified?: boolean;
  is_active?: boolean;
}

/** One e-mail the service sent, as the log lists it. */
export interface EmailLogSummary {
  id: number;
  email_type: string;
  /** The delivery state (sent, delivered, bounce, …). */
  status: string;
  subject: string;
  recipient_email: string;
  created_at: string;
  /** The account it was sent to, when it still exists. */
  user?: { name?: string; email?: string } | null;
}

/** A delivery event of an e-mail; providers may add the link, address and agent of a click. */
export interface EmailEvent {
  id: number;
  event_type: string;
  timestamp: string;
  reason?: string;
  url?: string;
  ip?: string;
  user_agent?: string;
}

/** One e-mail with its delivery events. */
export interface EmailLogDetail extends EmailLogSummary {
  /** The delivery provider's message identifier, when it gave one. */
  sendgrid_message_id?: string | null;
  events: EmailEvent[];
}

/** A square crop of a picked picture, in source pixels. */
export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface SignUpRequest {
  email: string;
  name: string;
  password: string;
  language?: string;
  recaptchaToken?: string;
  avatar?: Blob | null;
  crop?: CropRect | null;
}
