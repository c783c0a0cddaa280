/** The account itself: picture and name, e-mail address, password, sessions, shared links, deletion. */
import { useState } from "react";
import { accountServiceClient, type AccountServiceClient } from "../../account/client/AccountServiceClient";
import { DeleteAccountSection } from "./DeleteAccountSection";
import { EmailSection } from "./EmailSection";
import { PasswordSection } from "./PasswordSection";
import { ProfileSection } from "./ProfileSection";
import { SessionsSection } from "./SessionsSection";
import { SharedLinksSection } from "./SharedLinksSection";

export interface SettingsSectionProps {
  client: AccountServiceClient;
  /** One flag covers the name, e-mail and password operations: while one runs, all three wait. */
  busy: boolean;
  setBusy: (busy: boolean) => void;
}

export function AccountSettings({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const [busy, setBusy] = useState(false);
  const shared = { client, busy, setBusy };
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-4" data-testid="account-settings">
      <ProfileSection {...shared} />
      <EmailSection {...shared} />
      <PasswordSection {...shared} />
      <SessionsSection />
      <SharedLinksSection client={client} />
      <DeleteAccountSection client={client} />
    </div>
  );
}
