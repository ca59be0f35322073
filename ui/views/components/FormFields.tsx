// The sheets' form controls, written once: a labelled select, number, range
// or checkbox. The label wraps its control, so each control is named by it.
import css from "./FormFields.module.css";
import type { InputHTMLAttributes, ReactNode } from "react";
import { cx } from "./classNames";

export interface Choice<V extends string | number> {
  value: V;
  label: string;
}

interface FieldLayout {
  label: string;
  /** Label beside the control rather than above it. */
  inline?: boolean;
  className?: string;
}

function Field({ label, inline, className, children }: FieldLayout & { children: ReactNode }) {
  return (
    <label className={cx(css.formField, inline && css.formFieldInline, className)}>
      <span>{label}</span>
      {children}
    </label>
  );
}

/** A text box with no label of its own beside it (its placeholder says what it holds). */
export function TextInput({
  label,
  value,
  onChange,
  className,
}: {
  label: string;
  value: string;
  onChange(value: string): void;
  className?: string;
}) {
  return (
    <input
      className={cx(css.formInput, className)}
      aria-label={label}
      placeholder={label}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

/** A label beside a control that is not a form input (a group of chips). */
export function LabelledRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className={cx(css.formField, css.formFieldInline)}>
      <span>{label}</span>
      {children}
    </div>
  );
}

export function SelectField<V extends string | number>({
  value,
  choices,
  onChange,
  ...layout
}: FieldLayout & { value: V; choices: readonly Choice<V>[]; onChange(value: string): void }) {
  return (
    <Field {...layout}>
      <select aria-label={layout.label} value={String(value)} onChange={(e) => onChange(e.target.value)}>
        {choices.map((c) => (
          <option key={String(c.value)} value={String(c.value)}>
            {c.label}
          </option>
        ))}
      </select>
    </Field>
  );
}

type NumberInput = Pick<InputHTMLAttributes<HTMLInputElement>, "min" | "max" | "onBlur" | "onKeyDown">;

export function NumberField({
  value,
  onChange,
  small,
  min,
  max,
  onBlur,
  onKeyDown,
  ...layout
}: FieldLayout & NumberInput & { value: string; onChange(value: string): void; small?: boolean }) {
  return (
    <Field {...layout} className={cx(small && css.formFieldSmall, layout.className)}>
      <input
        type="number"
        aria-label={layout.label}
        min={min}
        max={max}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onBlur={onBlur}
        onKeyDown={onKeyDown}
      />
    </Field>
  );
}

export function RangeField({
  value,
  range,
  onChange,
  ...layout
}: FieldLayout & {
  value: number;
  range: { min: number; max: number; step: number };
  onChange(value: number): void;
}) {
  return (
    <Field {...layout}>
      <input
        type="range"
        min={range.min}
        max={range.max}
        step={range.step}
        value={value}
        onChange={(e) => onChange(Number(e.target.value))}
      />
    </Field>
  );
}

export function CheckField({
  label,
  checked,
  onChange,
  className,
}: {
  label: string;
  checked: boolean;
  onChange(checked: boolean): void;
  className?: string;
}) {
  return (
    <label className={cx(css.formCheck, className)}>
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
}
