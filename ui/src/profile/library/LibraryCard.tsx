import type { ReactNode } from "react";
import { FolderPlus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button, Card, Spinner } from "../../shell/components";
import { FolderNameEditor } from "./FolderNameEditor";

export interface LibraryCardProps {
  title: string;
  subtitle: string;
  testId: string;
  /** Further header buttons after "Create Folder". */
  actions?: ReactNode;
  loading: boolean;
  failure: string | null;
  empty: boolean;
  emptyState: ReactNode;
  newFolderOpen: boolean;
  setNewFolderOpen: (open: boolean) => void;
  onCreateFolder: (name: string) => Promise<boolean>;
  children: ReactNode;
  footer?: ReactNode;
}

/** The frame both dashboard libraries share: header, new-folder row, and the list or its state. */
export function LibraryCard(props: LibraryCardProps) {
  const { t } = useTranslation();
  return (
    <Card data-testid={props.testId} className="flex flex-col">
      <header className="mb-3 flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="text-base font-semibold text-fg">{props.title}</h2>
          <p className="text-sm text-muted">{props.subtitle}</p>
        </div>
        <div className="flex gap-2">
          <Button
            size="sm"
            title={t("dashboard.createFolder")}
            aria-label={t("dashboard.createFolder")}
            icon={<FolderPlus size={16} aria-hidden="true" />}
            onClick={() => props.setNewFolderOpen(true)}
          />
          {props.actions}
        </div>
      </header>
      {props.newFolderOpen ? (
        <FolderNameEditor
          initial=""
          confirmLabel={t("common.create")}
          onConfirm={async (name) => {
            const done = await props.onCreateFolder(name);
            if (done) props.setNewFolderOpen(false);
            return done;
          }}
          onCancel={() => props.setNewFolderOpen(false)}
        />
      ) : null}
      <div className="max-h-[28rem] min-h-24 overflow-y-auto">
        {props.loading ? (
          <div className="flex justify-center py-6">
            <Spinner />
          </div>
        ) : props.failure !== null ? (
          <p role="alert" className="py-4 text-sm text-red-600 dark:text-red-400">
            {props.failure}
          </p>
        ) : props.empty ? (
          <div className="flex flex-col items-center gap-2 py-6 text-center">{props.emptyState}</div>
        ) : (
          props.children
        )}
      </div>
      {props.footer}
    </Card>
  );
}
