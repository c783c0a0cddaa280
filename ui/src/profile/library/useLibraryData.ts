import { useCallback, useEffect, useRef, useState } from "react";
import { errorCodeOf, TransportError } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";

export interface LibraryData<I, F> {
  items: I[];
  folders: F[];
  loading: boolean;
  /** The failure's own text in place of the list. */
  failure: string | null;
  reload: () => void;
}

/** The text a failed load shows: the service's code, or the transport failure's own text. */
export function loadFailureText(error: unknown): string {
  return error instanceof TransportError ? error.message : errorCodeOf(error);
}

/**
 * A card's two lists (items and their folders), loaded side by side when the card is shown, whenever
 * the session token changes, and on request after every successful change.
 */
export function useLibraryData<I, F>(
  load: (token: string) => Promise<[I[], F[]]>,
  logPrefix: string,
): LibraryData<I, F> {
  const { token } = useAuth();
  const [items, setItems] = useState<I[]>([]);
  const [folders, setFolders] = useState<F[]>([]);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [round, setRound] = useState(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  useEffect(() => {
    if (!token) {
      setItems([]);
      setFolders([]);
      setFailure(null);
      setLoading(false);
      return;
    }
    let current = true;
    setLoading(true);
    loadRef.current(token).then(
      ([loadedItems, loadedFolders]) => {
        if (!current) return;
        setItems(loadedItems);
        setFolders(loadedFolders);
        setFailure(null);
        setLoading(false);
      },
      (error) => {
        if (!current) return;
        console.error(logPrefix, error);
        setFailure(loadFailureText(error));
        setLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [token, round, logPrefix]);

  const reload = useCallback(() => setRound((r) => r + 1), []);
  return { items, folders, loading, failure, reload };
}
