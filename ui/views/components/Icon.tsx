// One way to draw a lucide icon: sized, in the current text colour, and
// hidden from assistive technology (the control around it carries the name).
import { cx } from "./classNames";
import css from "./Icon.module.css";
import type { LucideIcon } from "lucide-react";

interface IconProps {
  of: LucideIcon;
  /** Pixels; 16 by default. */
  size?: number;
  className?: string;
}

export function Icon({ of: Glyph, size = 16, className }: IconProps) {
  return (
    <Glyph
      size={size}
      strokeWidth={1.75}
      aria-hidden="true"
      focusable="false"
      className={cx(css.icon, className)}
    />
  );
}
