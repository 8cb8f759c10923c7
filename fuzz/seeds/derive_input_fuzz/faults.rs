#![inner] struct A; struct B;
