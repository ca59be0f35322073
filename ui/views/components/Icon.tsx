// The one icon set: line icons drawn here for the bars, toolbar, footer and
// marks, and lucide glyphs for the sheets, all reached by a typed name. Each
// is sized, in the current text colour, and hidden from assistive technology
// (the control around it carries the name).
import {
  ArrowDown,
  ArrowLeft,
  ArrowUp,
  Check,
  CircleHelp,
  Download,
  HardDriveDownload,
  Layers,
  ListChecks,
  ListMusic,
  Pencil,
  Plus,
  RotateCcw,
  Search,
  Trash2,
  Upload,
  X,
  type LucideIcon,
} from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "./classNames";
import css from "./Icon.module.css";

// 24-unit strokes.
const DRAWN = {
  lock: (
    <>
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V8a4 4 0 0 1 8 0v3" />
    </>
  ),
  unlock: (
    <>
      <rect x="5" y="11" width="14" height="10" rx="2" />
      <path d="M8 11V8a4 4 0 0 1 7.5-2" />
    </>
  ),
  pin: <path d="M9 4h6l-1 6 3 3H7l3-3zM12 13v7" />,
  ghost: (
    <>
      <path d="M5 20V11a7 7 0 0 1 14 0v9l-2.5-2-2.3 2-2.2-2-2.2 2-2.3-2z" />
      <path d="M9.5 11h.01M14.5 11h.01" />
    </>
  ),
  settings: (
    <>
      <circle cx="12" cy="12" r="3" />
      <path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1 7 17M17 7l2.1-2.1" />
    </>
  ),
  minimize: <path d="M5 12h14" />,
  maximize: <rect x="5" y="5" width="14" height="14" rx="1.5" />,
  close: <path d="M6 6l12 12M18 6 6 18" />,
  minimalist: <rect x="4" y="8" width="16" height="8" rx="2" />,
  normal: (
    <>
      <rect x="4" y="4" width="16" height="16" rx="2" />
      <path d="M4 9h16M4 15h16" />
    </>
  ),
  book: <path d="M4 5a2 2 0 0 1 2-2h13v16H6a2 2 0 0 0-2 2zM4 21V5M8 7h7" />,
  focus: (
    <>
      <circle cx="11" cy="11" r="6" />
      <path d="M20 20l-4.5-4.5" />
    </>
  ),
  passage: <path d="M4 6h16M4 12h16M4 18h10" />,
  prev: <path d="M15 6l-6 6 6 6" />,
  next: <path d="M9 6l6 6-6 6" />,
  play: <path d="M7 5l12 7-12 7z" />,
  pause: <path d="M8 5v14M16 5v14" />,
  flame: <path d="M12 3c1 3 5 5 5 10a5 5 0 0 1-10 0c0-2.5 1.5-4 2.5-5 0 2 1 3 2 3 0-3-1-5.5.5-8z" />,
  leaf: <path d="M5 19c0-8 5-14 14-14 0 9-6 14-14 14zM5 19l7-7" />,
  zoomIn: <path d="M12 5v14M5 12h14" />,
  zoomOut: <path d="M5 12h14" />,
  reset: <path d="M4 12a8 8 0 1 0 2.3-5.6M4 4v4h4" />,
} satisfies Record<string, ReactNode>;

const LUCIDE = {
  x: X,
  search: Search,
  arrowLeft: ArrowLeft,
  arrowUp: ArrowUp,
  arrowDown: ArrowDown,
  circleHelp: CircleHelp,
  download: Download,
  upload: Upload,
  hardDriveDownload: HardDriveDownload,
  listMusic: ListMusic,
  listChecks: ListChecks,
  rotateCcw: RotateCcw,
  layers: Layers,
  pencil: Pencil,
  plus: Plus,
  trash: Trash2,
  check: Check,
} satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof DRAWN | keyof typeof LUCIDE;

const isLucide = (name: IconName): name is keyof typeof LUCIDE => Object.hasOwn(LUCIDE, name);

interface IconProps {
  name: IconName;
  /** Pixels; 16 by default. */
  size?: number;
  className?: string;
}

export function Icon({ name, size = 16, className }: IconProps) {
  if (isLucide(name)) {
    const Glyph = LUCIDE[name];
    return (
      <Glyph
        size={size}
        strokeWidth={1.75}
        aria-hidden="true"
        focusable="false"
        className={cx(css.icon, className)}
        data-icon={name}
      />
    );
  }
  return (
    <svg
      className={cx(css.icon, className)}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      data-icon={name}
    >
      {DRAWN[name]}
    </svg>
  );
}
