/**
 * The application's one session: who is signed in, with which token. It restores a stored session
 * right after the first drawing, keeps the token fresh, signs in and out, and clears itself when the
 * account client reports that the service refused the token (forced sign-out).
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { purgeLocalStore } from "../../shell/localStore";
import { accountServiceClient, type AccountServiceClient } from "../client/AccountServiceClient";
import type { AccountUser, LoginResult } from "../client/types";
import {
  clearStoredSession,
  refreshDue,
  restoreSession,
  storeLoginResult,
  REFRESH_CHECK_INTERVAL_MS,
  type SignedInState,
} from "./restore";
import { AUTH_USER_KEY, platformBackup, type SessionBackup } from "./sessionStore";

export type AuthStatus = "loading" | "signedIn" | "signedOut";

export interface AuthContextValue {
  status: AuthStatus;
  isLoading: boolean;
  isAuthenticated: boolean;
  token: string | null;
  user: AccountUser | null;
  login(email: string, password: string, rememberMe?: boolean): Promise<void>;
  loginWithToken(token: string, user: AccountUser, expiresAt: string): Promise<void>;
  logout(): Promise<void>;
  /** Ends every session of the account on the service, then this one here; fails as the call does. */
  logoutEverywhere(): Promise<void>;
  updateUser(user: AccountUser): void;
  /** Stores the interface language on the account (signed in only); failures are only logged. */
  updateLanguage(language: string): Promise<void>;
}

const AuthContext = createContext<AuthContextValue | null>(null);

type ForcedSignOutListener = () => void;
const forcedSignOutListeners = new Set<ForcedSignOutListener>();

/** Runs `listener` after every forced sign-out; returns the unsubscribe function. */
export function onForcedSignOut(listener: ForcedSignOutListener): () => void {
  forcedSignOutListeners.add(listener);
  return () => forcedSignOutListeners.delete(listener);
}

/** Hook form of onForcedSignOut for screens that must react (for instance by leaving the screen). */
export function useForcedSignOut(listener: ForcedSignOutListener): void {
  const latest = useRef(listener);
  latest.current = listener;
  useEffect(() => onForcedSignOut(() => latest.current()), []);
}

export interface AuthProviderProps {
  children?: ReactNode;
  client?: AccountServiceClient;
  backup?: SessionBackup;
  store?: Storage;
  /** Start-up purge of the local store; the shell's by default. */
  purge?: () => void;
}

export function AuthProvider({
  children,
  client = accountServiceClient,
  backup,
  store,
  purge = purgeLocalStore,
}: AuthProviderProps) {
  const backupRef = useRef<SessionBackup>(backup ?? platformBackup());
  const storeRef = useRef<Storage>(store ?? localStorage);
  const [session, setSession] = useState<SignedInState | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  const tokenRef = useRef<string | null>(null);
  tokenRef.current = session?.token ?? null;

  const clearSession = useCallback(async () => {
    tokenRef.current = null;
    setSession(null);
    await clearStoredSession(storeRef.current, backupRef.current);
  }, []);

  const applyLoginResult = useCallback(async (result: LoginResult) => {
    tokenRef.current = result.token;
    setSession({ token: result.token, user: result.user });
    await storeLoginResult(storeRef.current, backupRef.current, result);
  }, []);

  // Forced sign-out: the service already refused the token, so no logout request is sent.
  useEffect(() => {
    client.setForcedLogoutHandler(() => {
      void clearSession();
      for (const listener of [...forcedSignOutListeners]) listener();
    });
    return () => client.setForcedLogoutHandler(null);
  }, [client, clearSession]);

  // Start task, once, after the first drawing.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void (async () => {
      try {
        void navigator.storage?.persist?.().catch(() => undefined);
      } catch {
        /* persistence refused: the store is used all the same */
      }
      purge();
      const restored = await restoreSession({
        store: storeRef.current,
        backup: backupRef.current,
        fetchCurrentUser: (token) => client.fetchCurrentUser(token),
        now: Date.now,
      });
      if (restored) {
        tokenRef.current = restored.token;
        setSession(restored);
      }
      setIsLoading(false);
    })();
  }, [client, purge]);

  // Refresh check at once and every five minutes while a token is held.
  const token = session?.token ?? null;
  useEffect(() => {
    if (isLoading || !token) return;
    const check = () => {
      if (!refreshDue(storeRef.current, Date.now())) return;
      client.requestTokenRefresh(token).then(
        (result) => {
          // A refresh that lands after a sign-out or another new token must not bring the old session back.
          if (tokenRef.current === token) void applyLoginResult(result);
        },
        (error) => console.error("Failed to refresh token:", error),
      );
    };
    check();
    const timer = setInterval(check, REFRESH_CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [isLoading, token, client, applyLoginResult]);

  const login = useCallback(
    async (email: string, password: string, rememberMe = true) => {
      const result = await client.requestLogin(email, password, rememberMe);
      await applyLoginResult(result);
    },
    [client, applyLoginResult],
  );

  const loginWithToken = useCallback(
    (newToken: string, user: AccountUser, expiresAt: string) =>
      applyLoginResult({ token: newToken, user, expires_at: expiresAt }),
    [applyLoginResult],
  );

  const logout = useCallback(async () => {
    const held = tokenRef.current;
    if (held) {
      try {
        await client.requestLogout(held);
      } catch (error) {
        console.error("Logout error:", error);
      }
    }
    await clearSession();
  }, [client, clearSession]);

  const logoutEverywhere = useCallback(async () => {
    const held = tokenRef.current;
    // The service has revoked this token too: no separate logout request follows.
    if (held) await client.logoutEverywhere(held);
    await clearSession();
  }, [client, clearSession]);

  const updateUser = useCallback((user: AccountUser) => {
    // A reply that arrives after a sign-out must not leave a user record behind.
    if (!tokenRef.current) return;
    setSession((current) => (current ? { ...current, user } : current));
    try {
      storeRef.current.setItem(AUTH_USER_KEY, JSON.stringify(user));
    } catch {
      /* store unavailable */
    }
  }, []);

  const updateLanguage = useCallback(
    async (language: string) => {
      const held = tokenRef.current;
      if (!held) return;
      try {
        updateUser(await client.updateLanguage(held, language));
      } catch (error) {
        console.error("Failed to update language in backend:", error);
      }
    },
    [client, updateUser],
  );

  const value = useMemo<AuthContextValue>(() => {
    const isAuthenticated = !!session?.token && !!session?.user;
    return {
      status: isLoading ? "loading" : isAuthenticated ? "signedIn" : "signedOut",
      isLoading,
      isAuthenticated,
      token: session?.token ?? null,
      user: session?.user ?? null,
      login,
      loginWithToken,
      logout,
      logoutEverywhere,
      updateUser,
      updateLanguage,
    };
  }, [session, isLoading, login, loginWithToken, logout, logoutEverywhere, updateUser, updateLanguage]);

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used inside AuthProvider");
  return value;
}
