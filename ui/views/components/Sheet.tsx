// The modal sheet: a panel centred over a scrim, on Radix Dialog for the
// focus trap, focus return and outside clicks. A click on the scrim closes
// it; Escape closes it too unless the caller's onEscapeKeyDown prevents it
// (the app's overlay order decides which layer goes first). An inline sheet
// is drawn inside the sheet it belongs to, whose trap and Escape it shares.
import { cx } from "./classNames";
import css from "./Sheet.module.css";
import * as Dialog from "@radix-ui/react-dialog";
import { useEffect, useId, useRef, type CSSProperties, type ReactNode, type RefObject } from "react";
import { Button } from "./Button";

const CLOSE_TITLE = "Fermer (Échap)";
const CLOSE_TITLE_PLAIN = "Fermer";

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
  /**
   * Drawn inside the sheet it belongs to (the downloads inside the settings):
   * no focus trap and no Escape handling of its own, the host sheet's apply;
   * a click on its scrim closes it alone.
   */
  inline?: boolean;
}

export function Sheet(props: SheetProps) {
  return props.inline ? <InlineSheet {...props} /> : <ModalSheet {...props} />;
}

function ModalSheet({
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
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose();
      }}
    >
      <Dialog.Portal>
        {/* One layer per sheet, stacked in opening order: a sheet's scrim covers the sheets under it. */}
        <div className={css.sheetRoot}>
          <Dialog.Overlay className={css.scrim} data-part="scrim" />
          <div className={css.sheetLayer}>
            <Dialog.Content
              className={cx(css.sheet, className)}
              data-sheet={name}
              style={widthStyle(width)}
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
                <CloseButton plain={plainCloseTitle} onClose={onClose} />
              </header>
              {description !== undefined && (
                <Dialog.Description className={css.sheetDescription}>{description}</Dialog.Description>
              )}
              <SheetBody footer={footer}>{children}</SheetBody>
            </Dialog.Content>
          </div>
        </div>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function InlineSheet({
  open,
  onClose,
  title,
  heading,
  children,
  footer,
  label,
  plainCloseTitle = false,
  initialFocus,
  width,
  className,
  name,
}: SheetProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  // Focus moves in on opening and back to whatever had it on closing.
  useEffect(() => {
    if (!open) return;
    const active = document.activeElement;
    const opener = active instanceof HTMLElement && active !== document.body ? active : null;
    const first = initialFocus?.current ?? panel.current?.querySelector<HTMLElement>(FOCUSABLE);
    first?.focus();
    return () => {
      if (opener?.isConnected) opener.focus();
    };
  }, [open, initialFocus]);
  if (!open) return null;
  return (
    <>
      <div className={css.scrim} data-part="scrim" onClick={onClose} />
      <div className={css.sheetLayer}>
        <div
          ref={panel}
          role="dialog"
          className={cx(css.sheet, className)}
          data-sheet={name}
          style={widthStyle(width)}
          {...(label === undefined ? { "aria-labelledby": titleId } : { "aria-label": label })}
        >
          <header className={css.sheetHead}>
            <h2
              id={titleId}
              className={heading === undefined ? css.sheetTitle : css.sheetHiddenTitle}
              data-part="sheet-title"
            >
              {title}
            </h2>
            {heading !== undefined && <div className={css.sheetHeading}>{heading}</div>}
            <CloseButton plain={plainCloseTitle} onClose={onClose} />
          </header>
          <SheetBody footer={footer}>{children}</SheetBody>
        </div>
      </div>
    </>
  );
}

/** The scrolling content and the optional footer, the same in both kinds of sheet. */
function SheetBody({ footer, children }: Pick<SheetProps, "footer" | "children">) {
  return (
    <>
      <div className={css.sheetBody} data-part="sheet-body">
        {children}
      </div>
      {footer !== undefined && (
        <footer className={css.sheetFoot} data-part="sheet-foot">
          {footer}
        </footer>
      )}
    </>
  );
}

const FOCUSABLE = 'button:not(:disabled), select:not(:disabled), input:not(:disabled), [tabindex="0"]';

const widthStyle = (width: number | undefined) =>
  width === undefined ? undefined : ({ "--sheet-width": `${width}px` } as CSSProperties);

function CloseButton({ plain, onClose }: { plain: boolean; onClose(): void }) {
  return (
    <Button
      icon="x"
      variant="quiet"
      title={plain ? CLOSE_TITLE_PLAIN : CLOSE_TITLE}
      data-part="sheet-close"
      onClick={onClose}
    />
  );
}
