// The modal sheet: a panel centred over a scrim, on Radix Dialog for the
// focus trap, focus return and outside clicks. A click on the scrim closes
// it; Escape closes it too unless the caller's onEscapeKeyDown prevents it
// (the app's overlay order decides which layer goes first).
import { cx } from "./classNames";
import css from "./Sheet.module.css";
import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useRef, type CSSProperties, type ReactNode, type RefObject } from "react";
import { Button } from "./Button";

export const CLOSE_TITLE = "Fermer (Échap)";
export const CLOSE_TITLE_PLAIN = "Fermer";

export interface SheetProps {
  open: boolean;
  onClose: () => void;
  /** Shown in the head and used as the dialog's accessible name. */
  title: string;
  /** Drawn in the head in place of the title text (a back button, …); the title still names the dialog. */
  heading?: ReactNode;
  children?: ReactNode;
  /** Fixed below the scrolling body (the main action). */
  footer?: ReactNode;
  /** Read out after the title. */
  description?: string;
  /** The dialog's accessible name when it should differ from the title. */
  label?: string;
  /**
   * Called first on Escape. Calling preventDefault() keeps the sheet open, so
   * the caller can apply its own order (close a sheet underneath too, …).
   * Either way the key goes no further than the sheet.
   */
  onEscapeKeyDown?: (event: KeyboardEvent) => void;
  /** "Fermer" rather than "Fermer (Échap)" (the surah picker, the download sheet). */
  plainCloseTitle?: boolean;
  /** The element focused on opening instead of the first focusable one (a search field, …). */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Widest extent in pixels on a large window; 520 by default. */
  width?: number;
  className?: string;
  /** Names the sheet for tests and for the views that style on it (data-sheet). */
  name?: string;
}

export function Sheet({
  open,
  onClose,
  title,
  heading,
  children,
  footer,
  description,
  label,
  onEscapeKeyDown,
  plainCloseTitle = false,
  initialFocus,
  width,
  className,
  name,
}: SheetProps) {
  // Radix gives the focus back only to its own trigger; sheets here are opened
  // from bars, keys and other sheets, so remember whatever had the focus.
  const opener = useRef<HTMLElement | null>(null);
  const style = width === undefined ? undefined : ({ "--sheet-width": `${width}px` } as CSSProperties);
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className={css.scrim} data-part="scrim" />
        <div className={css.sheetLayer}>
          <Dialog.Content
            className={cx(css.sheet, className)}
            data-sheet={name}
            style={style}
            // Without a description Radix would warn; none is then announced.
            {...(description === undefined ? { "aria-describedby": undefined } : {})}
            {...(label === undefined ? {} : { "aria-label": label, "aria-labelledby": undefined })}
            onOpenAutoFocus={(event) => {
              const active = document.activeElement;
              opener.current = active instanceof HTMLElement && active !== document.body ? active : null;
              if (initialFocus?.current) {
                event.preventDefault();
                initialFocus.current.focus();
              }
            }}
            onCloseAutoFocus={(event) => {
              event.preventDefault();
              if (opener.current?.isConnected) opener.current.focus();
              opener.current = null;
            }}
            onEscapeKeyDown={(event) => {
              onEscapeKeyDown?.(event);
              // The page's own key handler must not act on it again (hide the window, …).
              event.stopPropagation();
            }}
          >
            <header className={css.sheetHead}>
              <Dialog.Title
                className={heading === undefined ? css.sheetTitle : css.sheetHiddenTitle}
                data-part="sheet-title"
              >
                {title}
              </Dialog.Title>
              {heading !== undefined && <div className={css.sheetHeading}>{heading}</div>}
              <Button
                icon={X}
                variant="quiet"
                title={plainCloseTitle ? CLOSE_TITLE_PLAIN : CLOSE_TITLE}
                data-part="sheet-close"
                onClick={onClose}
              />
            </header>
            {description !== undefined && (
              <Dialog.Description className={css.sheetDescription}>{description}</Dialog.Description>
            )}
            <div className={css.sheetBody}>{children}</div>
            {footer !== undefined && (
              <footer className={css.sheetFoot} data-part="sheet-foot">
                {footer}
              </footer>
            )}
          </Dialog.Content>
        </div>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
