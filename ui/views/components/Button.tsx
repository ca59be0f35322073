// The one button of the interface: always a real <button>, with a visible
// keyboard focus, and named by its title when it shows only an icon.
import { cx } from "./classNames";
import css from "./Button.module.css";
import type { ButtonHTMLAttributes, Ref } from "react";
import { Icon, type IconName } from "./Icon";

type ButtonVariant = "plain" | "primary" | "quiet";

interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type"> {
  icon?: IconName;
  /** Tooltip; also the accessible name when the button has no text. */
  title?: string;
  variant?: ButtonVariant;
  /** Hover in the danger colour (close, "again"). */
  danger?: boolean;
  /** A toggle: shown pressed and announced as such. */
  pressed?: boolean;
  type?: "button" | "submit";
  ref?: Ref<HTMLButtonElement>;
}

const VARIANT = { plain: css.buttonPlain, primary: css.buttonPrimary, quiet: css.buttonQuiet } as const;

export function Button({
  icon,
  title,
  variant = "plain",
  danger = false,
  pressed,
  type = "button",
  className,
  children,
  ref,
  ...rest
}: ButtonProps) {
  const iconOnly = children === undefined || children === null || children === false;
  const classes = cx(
    css.button,
    VARIANT[variant],
    iconOnly && css.buttonIcon,
    danger && css.buttonDanger,
    className,
  );
  return (
    <button
      ref={ref}
      type={type}
      title={title}
      aria-label={iconOnly ? title : undefined}
      aria-pressed={pressed}
      className={classes}
      {...rest}
    >
      {icon && <Icon name={icon} />}
      {!iconOnly && children}
    </button>
  );
}
