import { useEffect, useState } from "react";
import type { PagedList } from "../account/client/types";
import { loadFailure } from "./loadFailure";

/** A page of a list, loaded whenever the request changes (the key names the request). */
export function usePagedList<T>(key: string, load: () => Promise<PagedList<T>>, round = 0) {
  const [list, setList] = useState<PagedList<T> | null>(null);
  const [loading, setLoading] = useState(true);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setLoading(true);
    load().then(
      (result) => {
        if (!current) return;
        setList(result);
        setFailure(null);
        setLoading(false);
      },
      (error) => {
        if (!current) return;
        setFailure(loadFailure(error));
        setLoading(false);
      },
    );
    return () => {
      current = false;
    };
    // The key stands for everything the load reads.
  }, [key, round]);
  return { list, loading, failure };
}
