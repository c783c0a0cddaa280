/**
 * The diver's stored records and their folders: one API for every kind of record the service keeps
 * the same way (plans, saved tanks), parameterised by the collection's path and offered under the
 * resource's names: `list<Many>`, `fetch<One>`, `create<One>`, `update<One>`, `delete<One>`, and
 * `list<Folder>Folders`, `create<Folder>Folder`, `rename<Folder>Folder`, `delete<Folder>Folder`.
 */
import { stored, type HttpCore } from "./http";

/** Moves a record into a folder, or out of any (null). */
export interface FolderMove {
  folder_id: number | null;
}

export interface RecordRequests<Row, Stored, Input> {
  list: (token: string) => Promise<Row[]>;
  fetch: (token: string, id: number) => Promise<Stored>;
  create: (token: string, record: Input) => Promise<void>;
  /** Sends a whole record, or only `{ folder_id }` to move it. */
  update: (token: string, id: number, record: Input | FolderMove) => Promise<void>;
  remove: (token: string, id: number) => Promise<void>;
}

export interface FolderRequests<Folder> {
  list: (token: string) => Promise<Folder[]>;
  /** Gives the new folder. */
  create: (token: string, name: string) => Promise<{ id: number; name: string }>;
  rename: (token: string, id: number, name: string) => Promise<void>;
  /** Its records stay, without a folder. */
  remove: (token: string, id: number) => Promise<void>;
}

/** Records at `path`: rows of `Row` in the list, a `Stored` record read back, an `Input` sent. */
export function ownedRecords<Row, Stored, Input>(http: HttpCore, path: string): RecordRequests<Row, Stored, Input> {
  return {
    list: (token) => http.get(stored(token), path),
    fetch: (token, id) => http.get(stored(token), `${path}/${id}`),
    create: (token, record) => http.post(stored(token), path, record),
    update: (token, id, record) => http.put(stored(token), `${path}/${id}`, record),
    remove: (token, id) => http.delete(stored(token), `${path}/${id}`, { readBody: false }),
  };
}

/** Folders at `path`. */
export function recordFolders<Folder>(http: HttpCore, path: string): FolderRequests<Folder> {
  return {
    list: (token) => http.get(stored(token), path),
    create: (token, name) => http.post(stored(token), path, { name }),
    rename: (token, id, name) => http.put(stored(token), `${path}/${id}`, { name }),
    remove: (token, id) => http.delete(stored(token), `${path}/${id}`, { readBody: false }),
  };
}

type NamedRecords<One extends string, Many extends string, R extends RecordRequests<unknown, unknown, never>> = Record<
  `list${Many}`,
  R["list"]
> &
  Record<`fetch${One}`, R["fetch"]> &
  Record<`create${One}`, R["create"]> &
  Record<`update${One}`, R["update"]> &
  Record<`delete${One}`, R["remove"]>;

/** The record requests under a resource's names (`"Plan", "Plans"`: listPlans, fetchPlan, …). */
export function namedRecords<One extends string, Many extends string, Row, Stored, Input>(
  one: One,
  many: Many,
  requests: RecordRequests<Row, Stored, Input>,
): NamedRecords<One, Many, RecordRequests<Row, Stored, Input>> {
  return {
    [`list${many}`]: requests.list,
    [`fetch${one}`]: requests.fetch,
    [`create${one}`]: requests.create,
    [`update${one}`]: requests.update,
    [`delete${one}`]: requests.remove,
  } as NamedRecords<One, Many, RecordRequests<Row, Stored, Input>>;
}

type NamedFolders<Name extends string, F extends FolderRequests<unknown>> = Record<`list${Name}Folders`, F["list"]> &
  Record<`create${Name}Folder`, F["create"]> &
  Record<`rename${Name}Folder`, F["rename"]> &
  Record<`delete${Name}Folder`, F["remove"]>;

/** The folder requests under a resource's name (`"Tank"`: listTankFolders, createTankFolder, …). */
export function namedFolders<Name extends string, Folder>(
  name: Name,
  requests: FolderRequests<Folder>,
): NamedFolders<Name, FolderRequests<Folder>> {
  return {
    [`list${name}Folders`]: requests.list,
    [`create${name}Folder`]: requests.create,
    [`rename${name}Folder`]: requests.rename,
    [`delete${name}Folder`]: requests.remove,
  } as NamedFolders<Name, FolderRequests<Folder>>;
}
