// What the administration feature offers the application frame.
export { AdminUsers } from "./AdminUsers";
export { AdminEmails } from "./AdminEmails";
