// What the administration feature offers the application frame.
import { ComingSoon } from "../shell/components/ComingSoon";

export const AdminUsers = ComingSoon;
export const AdminEmails = ComingSoon;
